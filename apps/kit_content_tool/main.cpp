// The kit's content maintenance actions, run on content files from the command line:
//
//   kit_content_tool "Remove empty elements" content/kit/saveables.asset.json [more lists…]
//
// Each list is rewritten (atomically) without its empty entries; nothing else in it changes.
#include <cstdio>
#include <string>

#include "kit/save/saveables_list.h"

int main(int argc, char** argv) {
  const std::string usage =
      "usage: kit_content_tool \"Remove empty elements\" LIST.asset.json [LIST.asset.json …]\n";
  if (argc < 3 || std::string(argv[1]) != "Remove empty elements") {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    try {
      int removed = Stackyard::Save::SaveablesList::RemoveEmptyElementsInFile(argv[i]);
      std::printf("%s: removed %d empty element%s\n", argv[i], removed, removed == 1 ? "" : "s");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kit_content_tool: %s\n", e.what());
      status = 1;
    }
  }
  return status;
}
