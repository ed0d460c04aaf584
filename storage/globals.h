#pragma once
// The process-wide instances of the code library storage: the pool of open databases and the
// list of databases in the settings. The connection handler creates both and the disconnection
// handler releases them.

#include <memory>

namespace brevanto {

class cConnectionMDBs;
class cConnectReestr;

extern std::unique_ptr<cConnectionMDBs> gConnectionMDBs;
extern std::unique_ptr<cConnectReestr> gConnectReestr;

// The connection names of the two databases that ship beside the add-in.
inline constexpr const char* kMainConnectName = "Brevantix";
inline constexpr const char* kPersonalConnectName = "PersonalBrevantix";
// Their files, below the add-in's own folder.
inline constexpr const char* kMainDatabaseFile = "\\Data\\Marlith.MDB";
inline constexpr const char* kPersonalDatabaseFile = "\\Data\\Personal.MDB";

}  // namespace brevanto
