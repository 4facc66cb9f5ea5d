// A small XML well-formedness check for the pictures the tool draws: UTF-8,
// one root, tags closed in order, quoted attributes once each, known
// entities only, no control characters. It gathers the text of every
// element and the attributes of every tag for the tests to look into.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace prova {

struct esito_xml {
  std::string errore;                                      // empty when well-formed
  std::vector<std::pair<std::string, std::string>> testi;  // (element, unescaped text)
  std::map<std::string, std::vector<std::map<std::string, std::string>>>
      elementi;  // attributes by tag
};

esito_xml controlla(const std::string& documento);

// True when some element's text is exactly `t`.
bool ha_testo(const esito_xml& x, const std::string& t);

}  // namespace prova
