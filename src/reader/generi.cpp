#include "reader/generi.hpp"

#include <array>

#include "reader/testo.hpp"

namespace reader {
namespace {

constexpr std::array<descrizione_genere, 23> generi{{
    {genere::lunghezza, sezione::generale, "lunghezza percorso", "L", "route length",
     [](std::string_view i) { return contiene_nc(i, "percorso") && contiene_nc(i, "lunghezza"); }},
    {genere::progressiva_tre, sezione::generale, "progressiva chilometrica tre", "LLL", "position|kilometric value|flag",
     [](std::string_view i) { return contiene(i, "tre") && contiene(i, "progressiva"); }},
    {genere::progressiva_due, sezione::generale, "progressiva chilometrica due", "LLL", "position|kilometric value|flag",
     [](std::string_view i) { return contiene(i, "due") && contiene(i, "progressiva"); }},
    {genere::progressiva_uno, sezione::generale, "progressiva chilometrica uno", "LLL", "position|kilometric value|flag",
     [](std::string_view i) { return contiene(i, "uno") && contiene(i, "progressiva"); }},
    {genere::sfondo_uno, sezione::generale, "sfondo uno", "L", "background value",
     [](std::string_view i) { return contiene(i, "sfondo") && contiene(i, "uno"); }},
    {genere::sfondo_due, sezione::generale, "sfondo due", "L", "background value",
     [](std::string_view i) { return contiene(i, "sfondo") && contiene(i, "due"); }},
    {genere::sfondo_tre, sezione::generale, "sfondo tre", "L", "background value",
     [](std::string_view i) { return contiene(i, "sfondo") && contiene(i, "tre"); }},
    {genere::ripetizione, sezione::generale, "ripetizione segnali 4 codici", "LL", "first position|second position",
     [](std::string_view i) { return contiene(i, "segnali") && contiene(i, "ripetizione"); }},
    {genere::pendenza, sezione::corpo, "pendenza", "LL", "position|gradient",
     [](std::string_view i) { return contiene_nc(i, "pendenza"); }},
    {genere::curva, sezione::corpo, "curvad3", "LL", "start|length",
     [](std::string_view i) { return contiene_nc(i, "curva"); }},
    {genere::montagna, sezione::corpo, "montagna", "LLL", "start|end|type",
     [](std::string_view i) { return contiene_nc(i, "montagna"); }},
    {genere::indicatori, sezione::corpo, "indicatori_vmax", "LLLLLLLLL",
     "position|left speed a|left speed b|left speed c|left stripes|right speed a|right speed b|right speed c|right stripes",
     [](std::string_view i) { return contiene_nc(i, "indicatori_v"); }},
    {genere::cartello, sezione::corpo, "cartello_indicatore", "LT", "position|sign text",
     [](std::string_view i) { return contiene_nc(i, "indicat") && contiene_nc(i, "cartello"); }},
    {genere::massa, sezione::treno, "percentuale massa frenata", "L", "braked-mass percentage",
     [](std::string_view i) { return contiene_nc(i, "frenata") && contiene_nc(i, "massa"); }},
    {genere::vetture, sezione::treno, "numero vetture", "L", "number of coaches",
     [](std::string_view i) { return contiene_nc(i, "vetture"); }},
    {genere::velocita, sezione::treno, "velocita", "LL", "position|speed limit",
     [](std::string_view i) { return contiene_nc(i, "velocit"); }},
    {genere::aderenza, sezione::treno, "aderenza", "LL", "position|adhesion",
     [](std::string_view i) { return contiene_nc(i, "aderenza"); }},
    {genere::orologio, sezione::treno, "orologio", "SSS", "hours|minutes|seconds",
     [](std::string_view i) { return contiene_nc(i, "orologio"); }},
    {genere::sabbia, sezione::treno, "sabbia", "S", "sand value",
     [](std::string_view i) { return contiene_nc(i, "sabbia"); }},
    {genere::segnale, sezione::treno, "segnale", "LLLLLLLLLLL",
     "position|first kind|first digit|second digit|third digit|packed digit|second kind|first digit|second digit|"
     "third digit|time",
     [](std::string_view i) { return contiene_nc(i, "segnale"); }},
    {genere::rallentamento, sezione::treno, "rallentamento", "LLLLLL",
     "start|speed|length|start and end value|warning-zone flag|value in the cells",
     [](std::string_view i) { return contiene_nc(i, "rallentamento"); }},
    {genere::abbattimento, sezione::treno, "abbattimento", "LL", "position|code value",
     [](std::string_view i) { return contiene_nc(i, "abbattimento"); }},
    {genere::stazione, sezione::treno, "stazione", "LBLBBBSSBSSSBLLLT",
     "position|type|length|option|layout flag|end extension flag|layout number|layout number|layout number|"
     "layout number|layout number|layout number|stop value|hours|minutes|seconds|name",
     [](std::string_view i) { return contiene_nc(i, "stazione"); }},
}};

}  // namespace

const descrizione_genere& descrivi(genere g) { return generi[static_cast<std::size_t>(g)]; }

const std::vector<genere>& generi_di(sezione s) {
  static const std::array<std::vector<genere>, 3> per_sezione = [] {
    std::array<std::vector<genere>, 3> a;
    for (const descrizione_genere& d : generi) a[static_cast<std::size_t>(d.sez)].push_back(d.g);
    return a;
  }();
  return per_sezione[static_cast<std::size_t>(s)];
}

std::string_view campo(genere g, std::size_t k) {
  std::string_view c = descrivi(g).campi;
  for (std::size_t i = 0; i < k; ++i) {
    std::size_t p = c.find('|');
    if (p == std::string_view::npos) return "item";
    c.remove_prefix(p + 1);
  }
  return c.substr(0, c.find('|'));
}

}  // namespace reader
