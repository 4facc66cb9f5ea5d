/*
 * Forms the package's file names from a scenario name and code, strips known endings with ASCII
 * letter case set aside so an author's two texts can be paired, and checks names for path, control
 * and Windows-forbidden characters and against the names the program reserves for its own work.
 * Every full file name comes from nomi, and every ending match goes through senza_coda, so a
 * changed ending or rule reaches all the checks at once.
 */
#include "build/nomi_file.hpp"

#include "model/codepage.hpp"
#include "platform/temporanei.hpp"

namespace build {

nomi_file nomi(std::string_view nome_, std::string_view codice_) {
  // The line description and plan file take NAME alone, every other file NAME_CODE: name "A" and
  // code "B" give "A_linea.txt" and "A_B-.txt".
  const std::string nome(nome_), base = nome + "_" + std::string(codice_);
  auto con = [](const std::string& radice, std::string_view coda) {
    return radice + std::string(coda);
  };
  // The braces fill nomi_file's members in declaration order, so this list must follow that order.
  return {con(nome, coda_linea_txt),     con(base, coda_treno_txt), con(base, coda_note),
          con(base, coda_rallentamenti), con(base, coda_scheda),    con(nome, coda_piano),
          con(base, coda_record),        con(base, coda_celle)};
}

std::string nome_binario_piu_lungo(std::string_view nome, std::string_view codice) {
  nomi_file n = nomi(nome, codice);
  // Starting from the plan file and replacing it only on a strictly longer name is what makes the
  // plan file win a tie.
  std::string* piu_lungo = &n.piano;
  for (std::string* x : {&n.record, &n.celle}) {
    if (x->size() > piu_lungo->size()) piu_lungo = x;
  }
  // The pointer points into the local n, so the chosen string is moved out before n goes away.
  return std::move(*piu_lungo);
}

std::optional<std::string_view> senza_coda(std::string_view nome, std::string_view coda) {
  // A name shorter than the ending cannot end with it, and this keeps the substr below in range.
  if (nome.size() < coda.size()) return std::nullopt;
  // Only ASCII letters are folded; any other byte, including each byte of a UTF-8 sequence, must
  // match exactly.
  auto basso = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const std::string_view fine = nome.substr(nome.size() - coda.size());
  for (std::size_t k = 0; k < coda.size(); ++k) {
    if (basso(fine[k]) != basso(coda[k])) return std::nullopt;
  }
  // The view points into the caller's text and lives only as long as that text does.
  return nome.substr(0, nome.size() - coda.size());
}

std::optional<nome_e_codice_testi> accoppia_testi(std::string_view file_linea,
                                                  std::string_view file_treno) {
  const auto nome = nome_da_linea_txt(file_linea);
  const auto radice = radice_da_treno_txt(file_treno);
  // The root must be NAME, an underscore and at least one byte of CODE: "A_linea.txt" with
  // "A_-.txt" gives root "A_", size 2 against 1+2, so no pair. NAME itself is compared with its
  // letter case.
  if (!nome || nome->empty() || !radice || radice->size() < nome->size() + 2 ||
      !radice->starts_with(*nome) || (*radice)[nome->size()] != '_') {
    return std::nullopt;
  }
  return nome_e_codice_testi{*nome, radice->substr(nome->size() + 1)};
}

std::optional<std::string> difetto_nome(std::string_view nome) {
  for (std::size_t k = 0; k < nome.size(); ++k) {
    const auto c = static_cast<unsigned char>(nome[k]);
    if (c == '/' || c == '\\') return std::string("it holds a path separator ('") + nome[k] + "')";
    if (c < 0x20 || c == 0x7F || model::controllo_c1(nome, k))
      return std::string("it holds a control character");
    for (char vietato : {'<', '>', ':', '"', '|', '?', '*'}) {
      if (nome[k] == vietato)
        return std::string("it holds '") + vietato + "', which no Windows file name may hold";
    }
  }
  // Checked after the character loop, so a name holding both a forbidden character and ".." is
  // reported for the character.
  if (nome.find("..") != std::string_view::npos) return std::string("it holds '..'");
  return std::nullopt;
}

bool nome_riservato(std::string_view file) {
  // Letter case aside: a file system that ignores it takes ".TMP-x" for ".tmp-x".
  const auto comincia = [&](std::string_view inizio) {
    // The start of the name, cut to the prefix's length, is matched whole through senza_coda, so
    // letter case is set aside just as for endings.
    return file.size() >= inizio.size() &&
           senza_coda(file.substr(0, inizio.size()), inizio).has_value();
  };
  return comincia(platform::prefisso_temporaneo) || comincia(nome_giornale);
}

std::optional<std::string> nome_riservato_di(std::string_view nome, std::string_view codice) {
  const nomi_file n = nomi(nome, codice);
  for (const std::string* f : {&n.linea_txt, &n.treno_txt, &n.note, &n.rallentamenti, &n.scheda,
                               &n.piano, &n.record, &n.celle}) {
    // The first reserved name in this order is the one returned.
    if (nome_riservato(*f)) return *f;
  }
  // CODE alone is checked too, as it is also a file name of its own.
  if (nome_riservato(codice)) return std::string(codice);
  return std::nullopt;
}

bool messo_da_parte(std::string_view file) {
  // The bare prefix with nothing after it is not a kept-aside name.
  if (file.substr(0, prefisso_prima.size()) != prefisso_prima ||
      file.size() == prefisso_prima.size())
    return false;
  file.remove_prefix(prefisso_prima.size());
  // One or two digits only: ".tmp-prima-7" and ".tmp-prima-12" count, ".tmp-prima-123" and
  // ".tmp-prima-x" do not.
  return file.size() <= 2 && file.find_first_not_of("0123456789") == std::string_view::npos;
}

bool in_cp1252(std::string_view utf8) {
  // True only when the text survives a round trip through Windows-1252 unchanged.
  return model::cp1252_a_utf8(model::utf8_a_cp1252(utf8)) == utf8;
}

}  // namespace build
