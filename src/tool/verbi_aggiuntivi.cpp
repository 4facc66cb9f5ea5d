// Verbs that read what a build wrote: added here, beside the core verbs.
#include "tool/dump.hpp"
#include "tool/plot.hpp"
#include "tool/verbi.hpp"

namespace tool {

// Tries the verbs in a fixed order: dump and plot first, then check and explain through
// verbi_controllo (whose -1 means neither), then the rest. A -1 result means the verb is none of
// these, leaving the caller to report it.
int verbi_aggiuntivi(const std::string& verbo, std::span<const std::string> args, std::ostream& out,
                     std::ostream& err) {
  if (verbo == "dump") return verbo_dump(args, out, err);
  if (verbo == "plot") return verbo_plot(args, out, err);
  if (int r = verbi_controllo(verbo, args, out, err); r >= 0) return r;
  if (verbo == "lsp") return verbo_lsp(args, out, err);
  if (verbo == "pack") return verbo_pack(args, out, err);
  if (verbo == "card") return verbo_card(args, out, err);
  if (verbo == "import") return verbo_import(args, out, err);
  if (verbo == "compare") return verbo_compare(args, out, err);
  if (verbo == "export") return verbo_export(args, out, err);
  return -1;
}

}  // namespace tool
