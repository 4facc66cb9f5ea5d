// What every platform shares: joining names, the walk that makes folders, and
// the reading of a file in pieces for file systems that only read whole files.
#include <algorithm>
#include <cstring>

#include "platform/cartelle.hpp"
#include "platform/platform.hpp"

namespace platform {

namespace {

#ifdef _WIN32
constexpr char sep = '\\';
#else
constexpr char sep = '/';
#endif

bool separatore(char c) { return c == '/' || c == sep; }

// The folder above `cartella` ("" when its name has no folder part).
std::string cartella_sopra(std::string cartella) {
  while (cartella.size() > 1 && separatore(cartella.back())) cartella.pop_back();
  std::size_t k = cartella.size();
  while (k > 0 && !separatore(cartella[k - 1])) --k;
  if (k == 0) return std::string();
  cartella.resize(k);
  // Down to the top of the path: "/", or a drive's root such as "C:\".
  while (cartella.size() > 1 && separatore(cartella.back()) && cartella[cartella.size() - 2] != ':')
    cartella.pop_back();
  return cartella;
}

// A whole file read into memory, handed out in pieces.
class file_in_memoria final : public file_in_lettura {
 public:
  explicit file_in_memoria(std::string byte) : byte_(std::move(byte)) {}
  std::uint64_t dimensione() const override { return byte_.size(); }
  bool leggi_a(std::uint64_t offset, void* dati, std::size_t n, std::size_t& letti,
               errore_file&) override {
    letti = offset < byte_.size()
                ? static_cast<std::size_t>(std::min<std::uint64_t>(n, byte_.size() - offset))
                : 0;
    if (letti > 0) std::memcpy(dati, byte_.data() + offset, letti);
    return true;
  }

 private:
  std::string byte_;
};

}  // namespace

std::string unisci(std::string_view cartella, std::string_view nome) {
  std::string p(cartella);
  if (!p.empty() && !separatore(p.back())) p += sep;
  p += nome;
  return p;
}

bool crea_cartelle(const std::string& cartella,
                   const std::function<livello_cartella(const std::string&)>& una,
                   errore_file& err) {
  livello_cartella r = una(cartella);
  if (r.e == livello_cartella::esito::manca_sopra) {
    const std::string sopra = cartella_sopra(cartella);
    // Always a shorter name: the walk ends at the top of the path.
    if (!sopra.empty() && sopra.size() < cartella.size()) {
      errore_file su;
      r = crea_cartelle(sopra, una, su)
              ? una(cartella)
              : livello_cartella{livello_cartella::esito::rifiutata, su.motivo};
    }
  }
  if (r.e == livello_cartella::esito::fatta) return true;
  err = {cartella, r.motivo};
  return false;
}

std::unique_ptr<file_in_lettura> file_system::apri(const std::string& percorso, errore_file& err) {
  std::string byte;
  if (!leggi(percorso, byte, err)) return nullptr;
  return std::make_unique<file_in_memoria>(std::move(byte));
}

bool file_system::sposta(const std::string& da, const std::string& a, errore_file& err) {
  std::string byte;
  if (!leggi(da, byte, err)) return false;
  auto f = crea(a, err);
  return f && f->scrivi(byte.data(), byte.size(), err) && f->conferma(err) && cancella(da, err);
}

}  // namespace platform
