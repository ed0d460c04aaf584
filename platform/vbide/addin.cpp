#include "platform/vbide/addin.h"

namespace vbide {

// The destructors are defined here so that the classes' type information lives in this library
// alone: the IDE and the add-in libraries it loads then agree on it when they cast objects.
Object::~Object() = default;

AddInConnection::~AddInConnection() = default;
void AddInConnection::OnAddInsUpdate(CustomArgs&) {}
void AddInConnection::OnStartupComplete(CustomArgs&) {}
void AddInConnection::OnBeginShutdown(CustomArgs&) {}

DocumentObject::~DocumentObject() = default;
void DocumentObject::Sited(Window&) {}
void DocumentObject::Shown() {}
void DocumentObject::Hidden() {}
void DocumentObject::Unsited() {}

}  // namespace vbide
