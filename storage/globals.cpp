#include "storage/globals.h"

#include "storage/connect_reestr.h"
#include "storage/connection_mdb.h"

namespace brevanto {

std::unique_ptr<cConnectionMDBs> gConnectionMDBs;
std::unique_ptr<cConnectReestr> gConnectReestr;

}  // namespace brevanto
