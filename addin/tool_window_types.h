#pragma once
// The window class behind each command of the add-in, one include for each.

#include "addin/frm_about.h"
#include "builders/frm_class_builder.h"
#include "builders/frm_enum_builder.h"
#include "builders/frm_procedure_builder.h"
#include "builders/frm_property_builder.h"
#include "errorschemes/frm_error_handler_scheme.h"
#include "errorschemes/frm_insert_error_handler_code.h"
#include "errorschemes/frm_remove_error_handler_code.h"
#include "formatter/frm_format_text.h"
#include "library/frm_fragment_builder.h"
#include "library/frm_get_from_marlith.h"
#include "library/frm_store_to_marlith.h"
#include "settings/frm_settings.h"
