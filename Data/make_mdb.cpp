// make_mdb: builds one database file from scripts of Jet statements, at build time.
//
//   make_mdb <database> <script.sql>...
//
// The statements run through the ADO layer, so that the tables are made exactly as the add-in
// would make them (text columns compared without regard to case, AutoNumber keys, cascades).

#include <cstdio>
#include <string>
#include <vector>

#include "platform/adodb/sql_script.h"
#include "platform/vb/error.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_mdb <database> <script.sql>...\n");
    return 2;
  }
  std::vector<std::string> scripts(argv + 2, argv + argc);
  try {
    ado::BuildDatabase(argv[1], scripts);
  } catch (const vb::Error& e) {
    std::fprintf(stderr, "make_mdb: %s: error %d: %s\n", argv[1], e.Number(),
                 e.Description().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_mdb: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
