/*
 * Defines the error-service pointer shared by the add-in; it starts empty.
 */
#include "core/errors/globals.h"

#include "core/errors/error_handler.h"

namespace brevanto {

std::unique_ptr<CErrorHandler> gErrorHandler;

}  // namespace brevanto
