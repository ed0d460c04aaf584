#include "addin/connect.h"

namespace brevanto {

Connect::Connect() = default;
Connect::~Connect() = default;

void Connect::OnConnection(vbide::VBE& application, int32_t, vbide::AddIn&, vbide::CustomArgs&) {
  mVBInstance = &application;
}

void Connect::OnDisconnection(int32_t, vbide::CustomArgs&) {
  mVBInstance = nullptr;
}

}  // namespace brevanto
