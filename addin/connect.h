#pragma once
// The add-in's connect class, "Brevanto.Connect": the IDE creates it and calls its connection
// and disconnection handlers.

#include <string>

#include "addin/server.h"
#include "platform/vbide/addin.h"

namespace brevanto {

class Connect : public vbide::AddInConnection {
 public:
  Connect();
  ~Connect() override;

  std::string ProgId() const override { return std::string(kConnectProgId); }

  void OnConnection(vbide::VBE& application, int32_t connectMode, vbide::AddIn& addInInst,
                    vbide::CustomArgs& custom) override;
  void OnDisconnection(int32_t removeMode, vbide::CustomArgs& custom) override;

  // The IDE while connected, else none.
  vbide::VBE* VBInstance() const { return mVBInstance; }

 private:
  ServerLock mLock;
  vbide::VBE* mVBInstance = nullptr;
};

}  // namespace brevanto
