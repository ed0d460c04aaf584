/*
 * Provides the storage for the process-wide error service and settings store pointers.
 */
#include "core/globals.h"

#include "core/app_settings.h"
#include "core/error_handler.h"

namespace brevanto {

std::unique_ptr<CErrorHandler> gErrorHandler;
std::unique_ptr<CAppSettings> gAppSettings;

}  // namespace brevanto
