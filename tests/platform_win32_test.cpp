// The Windows platform layer, built with the Windows programs and run under
// Wine: wide-character file names, replacing a file in one step, nothing
// left behind by a dropped or failed write, the system's reason in every
// error, a read-only file kept, reading at offsets, making and listing
// folders, devices refused, the folder lock. (The window and the message box
// are checked by scripts/windows-test.sh, which can see them.)
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.hpp"
#include "platform/win32_comune.hpp"
#include "support/fixture.hpp"

namespace {

void verifica(bool ok, const char* cosa, const std::string& dettaglio = {}) {
  EXPECT_TRUE(ok) << cosa << (dettaglio.empty() ? "" : ": ") << dettaglio;
}

std::wstring w16(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string u8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

// Independent of the layer under test: plain Win32 calls on wide names.
bool scrivi_diretto(const std::wstring& p, const std::string& byte) {
  HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD scritti = 0;
  BOOL ok = WriteFile(h, byte.data(), static_cast<DWORD>(byte.size()), &scritti, nullptr);
  CloseHandle(h);
  return ok && scritti == byte.size();
}

std::string leggi_diretto(const std::wstring& p) {
  HANDLE h =
      CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<mancante>";
  std::string s;
  char buf[4096];
  DWORD letti = 0;
  while (ReadFile(h, buf, sizeof buf, &letti, nullptr) && letti > 0) s.append(buf, letti);
  CloseHandle(h);
  return s;
}

std::vector<std::string> nomi_in(const std::wstring& cartella) {
  std::vector<std::string> nomi;
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((cartella + L"\\*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return nomi;
  do {
    std::wstring n = d.cFileName;
    if (n != L"." && n != L"..") nomi.push_back(u8(n));
  } while (FindNextFileW(h, &d));
  FindClose(h);
  std::sort(nomi.begin(), nomi.end());
  return nomi;
}

std::string elenco(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& n : v) s += "[" + n + "]";
  return s;
}

bool motivo_pulito(const platform::errore_file& e) {
  return !e.motivo.empty() && e.motivo.back() != '\n' && e.motivo.back() != '\r';
}

// Each case in a fresh folder named with "è", with letters outside ASCII in
// the names it makes.
class FileWindows : public testing::Test {
 protected:
  FileWindows() {
    const std::string cartella = u8(base_.path().wstring()) + "\\verifica piattaforma \xC3\xA8";
    CreateDirectoryW(w16(cartella).c_str(), nullptr);
    dir = platform::unisci(cartella, "prova perché");
    wdir = w16(dir);
    CreateDirectoryW(wdir.c_str(), nullptr);
    verifica(dir == cartella + "\\prova perché", "unisci joins with a backslash", dir);
  }

  prova::cartella_temporanea base_;
  std::string dir;
  std::wstring wdir;
  std::unique_ptr<platform::file_system> fs = platform::file_system_nativo();
  platform::errore_file err;
  std::string letto;
};

TEST_F(FileWindows, UnFileNuovoScrittoLettoECancellato) {
  // A new file with a non-ASCII name.
  const std::string nuovo = platform::unisci(dir, "città è.txt");
  {
    auto f = fs->crea(nuovo, err);
    verifica(f != nullptr, "crea a new file", err.testo());
    if (f) {
      verifica(f->scrivi("riga\r\n", 6, err), "scrivi", err.testo());
      verifica(!fs->esiste(nuovo), "the target does not exist before conferma");
      verifica(f->conferma(err), "conferma", err.testo());
    }
  }
  verifica(leggi_diretto(w16(nuovo)) == "riga\r\n", "the file holds the bytes written");
  verifica(fs->esiste(nuovo), "esiste: a file");
  verifica(!fs->esiste(dir), "esiste: a folder is not a file");
  verifica(!fs->esiste(platform::unisci(dir, "manca.txt")), "esiste: a missing file");
  verifica(elenco(nomi_in(wdir)) == "[città è.txt]", "no temporary file is left",
           elenco(nomi_in(wdir)));

  verifica(fs->leggi(nuovo, letto, err) && letto == "riga\r\n", "leggi a non-ASCII name",
           err.testo());

  // Deleting.
  verifica(fs->cancella(nuovo, err) && !fs->esiste(nuovo), "cancella a non-ASCII name",
           err.testo());

  verifica(nomi_in(wdir).empty(), "nothing is left", elenco(nomi_in(wdir)));
}

TEST_F(FileWindows, SostituzioneInteraOAbbandonata) {
  // Replacing a longer file: nothing of the old bytes remains.
  const std::string lungo = platform::unisci(dir, "lungo.dat");
  scrivi_diretto(w16(lungo), std::string(5000, 'x'));
  {
    auto f = fs->crea(lungo, err);
    bool ok = f && f->scrivi("corto", 5, err) && f->conferma(err);
    verifica(ok, "replace an existing file", err.testo());
  }
  verifica(leggi_diretto(w16(lungo)) == "corto", "a shorter file replaces a longer one whole");

  // A file dropped without conferma leaves the old file as it was and no
  // temporary file.
  const std::string tenuto = platform::unisci(dir, "tenuto.dat");
  scrivi_diretto(w16(tenuto), "prima");
  {
    auto f = fs->crea(tenuto, err);
    verifica(f && f->scrivi("dopo", 4, err), "start replacing a file", err.testo());
  }
  verifica(leggi_diretto(w16(tenuto)) == "prima",
           "a dropped file leaves the earlier one untouched");
  const std::string mai = platform::unisci(dir, "mai.dat");
  {
    auto f = fs->crea(mai, err);
    verifica(f != nullptr, "start a file that will be dropped", err.testo());
  }
  verifica(!fs->esiste(mai), "a dropped new file does not appear");

  verifica(elenco(nomi_in(wdir)) == "[lungo.dat][tenuto.dat]", "no temporary file is left",
           elenco(nomi_in(wdir)));
}

TEST_F(FileWindows, BersagliCheNonSiSostituiscono) {
  // A target held open by another program without sharing: the replacement
  // fails with the file's name and the system's reason, the earlier file
  // stays, and the temporary file goes.
  const std::string bloccato = platform::unisci(dir, "bloccato.sim");
  scrivi_diretto(w16(bloccato), "vecchio contenuto");
  {
    HANDLE h =
        CreateFileW(w16(bloccato).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    verifica(h != INVALID_HANDLE_VALUE, "hold the target open without sharing");
    platform::errore_file e2;
    bool ok;
    {
      auto f = fs->crea(bloccato, e2);
      ok = f && f->scrivi("nuovo", 5, e2) && f->conferma(e2);
    }
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    verifica(!ok, "replacing a file held open fails");
    verifica(e2.file == bloccato, "the error names the file", e2.file);
    verifica(motivo_pulito(e2),
             "the error carries the system's reason, without a trailing line end", e2.motivo);
    std::printf("     (%s)\n", e2.testo().c_str());
  }
  verifica(leggi_diretto(w16(bloccato)) == "vecchio contenuto",
           "the file held open keeps its content");

  // A file marked read-only is not replaced.
  const std::string protetto = platform::unisci(dir, "protetto.dat");
  scrivi_diretto(w16(protetto), "intatto");
  SetFileAttributesW(w16(protetto).c_str(), FILE_ATTRIBUTE_READONLY);
  {
    platform::errore_file e7;
    auto f = fs->crea(protetto, e7);
    bool ok = f && f->scrivi("nuovo", 5, e7) && f->conferma(e7);
    verifica(!ok && e7.file == protetto && motivo_pulito(e7), "a read-only file is not replaced",
             e7.testo());
  }
  verifica(leggi_diretto(w16(protetto)) == "intatto", "the read-only file keeps its content");
  SetFileAttributesW(w16(protetto).c_str(), FILE_ATTRIBUTE_NORMAL);

  // A folder in the target's place.
  const std::string cartella_sim = platform::unisci(dir, "x.sim");
  CreateDirectoryW(w16(cartella_sim).c_str(), nullptr);
  {
    platform::errore_file e3;
    auto f = fs->crea(cartella_sim, e3);
    verifica(f == nullptr && e3.file == cartella_sim && motivo_pulito(e3),
             "a folder in the target's place is an error", e3.testo());
  }

  verifica(elenco(nomi_in(wdir)) == "[bloccato.sim][protetto.dat][x.sim]",
           "no temporary file is left", elenco(nomi_in(wdir)));
}

TEST_F(FileWindows, FileMancanti) {
  // Errors of reading and deleting a missing file, and of making one in a
  // missing folder: each names the file and gives the system's reason.
  platform::errore_file e4;
  const std::string manca = platform::unisci(dir, "manca è.txt");
  verifica(!fs->leggi(manca, letto, e4) && e4.file == manca && motivo_pulito(e4),
           "leggi a missing file: error", e4.testo());
  std::printf("     (%s)\n", e4.testo().c_str());
  platform::errore_file e5;
  verifica(!fs->cancella(manca, e5) && e5.file == manca && motivo_pulito(e5),
           "cancella a missing file: error", e5.testo());
  platform::errore_file e6;
  verifica(fs->crea(platform::unisci(dir, "nessuna cartella\\a.txt"), e6) == nullptr &&
               motivo_pulito(e6),
           "crea in a missing folder: error", e6.testo());
  verifica(elenco(nomi_in(wdir)) == "", "nothing is left in the folder", elenco(nomi_in(wdir)));
}

TEST_F(FileWindows, NomiEPercorsiLunghi) {
  // A path beyond the classic 260-character limit.
  std::string profondo = dir;
  for (int i = 0; i < 6; ++i) {
    profondo = platform::unisci(profondo, std::string(50, static_cast<char>('a' + i)));
    std::wstring wp = L"\\\\?\\" + w16(profondo);
    CreateDirectoryW(wp.c_str(), nullptr);
  }
  const std::string lontano = platform::unisci(profondo, "lontano è.dat");
  {
    auto f = fs->crea(lontano, err);
    bool ok = f && f->scrivi("x", 1, err) && f->conferma(err);
    verifica(ok && fs->esiste(lontano) && fs->leggi(lontano, letto, err) && letto == "x",
             "a path longer than 260 characters", err.testo());
  }

  // Files completed first and put in place afterwards; a target of the
  // longest name the file system takes (the temporary name is short of its
  // own); inputs that are not files refused.
  {
    const std::string pacchetto = platform::unisci(dir, "pacchetto");
    CreateDirectoryW(w16(pacchetto).c_str(), nullptr);
    const std::string massimo = platform::unisci(pacchetto, std::string(255, 'n'));
    auto f = fs->crea(massimo, err);
    bool ok = f && f->scrivi("pieno", 5, err) && f->completa(err);
    verifica(ok && !fs->esiste(massimo), "completa leaves the target alone", err.testo());
    ok = ok && f->sostituisci(err);
    f.reset();
    verifica(ok && fs->leggi(massimo, letto, err) && letto == "pieno",
             "a 255-character name is written", err.testo());
    platform::errore_file e8;
    verifica(!fs->leggi(pacchetto, letto, e8) && e8.file == pacchetto, "leggi refuses a folder",
             e8.testo());
    platform::errore_file e9;
    verifica(
        !fs->leggi("NUL", letto, e9) && e9.motivo.find("not a regular file") != std::string::npos,
        "leggi refuses a device", e9.testo());
  }
}

// A folder held by one run, another one waiting for it.
TEST_F(FileWindows, UnaCorsaPerCartella) {
  {
    const std::string pacchetto = platform::unisci(dir, "pacchetto");
    CreateDirectoryW(w16(pacchetto).c_str(), nullptr);
    using presa = platform::file_system::presa;
    auto blocco =
        fs->blocca_cartella(pacchetto, presa::esclusiva, std::chrono::seconds(30), {}, err);
    verifica(blocco != nullptr, "blocca_cartella", err.testo());
    std::atomic<bool> in_attesa{false}, preso{false};
    std::thread secondo([&] {
      platform::errore_file e10;
      auto b = fs->blocca_cartella(
          platform::unisci(dir, "pacchetto\\"), presa::esclusiva, std::chrono::seconds(30),
          [&](const std::string&) { in_attesa = true; }, e10);
      preso = b != nullptr;
    });
    for (int i = 0; i < 500 && !in_attesa; ++i) Sleep(10);
    verifica(in_attesa && !preso, "a second run waits for the folder");
    blocco.reset();
    secondo.join();
    verifica(preso, "and takes it once it is given back");
    // A run that waits no longer than it was told: refused, naming the folder.
    auto di_nuovo =
        fs->blocca_cartella(pacchetto, presa::esclusiva, std::chrono::seconds(30), {}, err);
    std::thread terzo([&] {
      platform::errore_file e11;
      auto b =
          fs->blocca_cartella(pacchetto, presa::condivisa, std::chrono::milliseconds(200), {}, e11);
      preso = b != nullptr;
      in_attesa = e11.motivo.find("held by another run for more than") != std::string::npos;
    });
    terzo.join();
    verifica(!preso && in_attesa, "a reader waits for a writer no longer than it was told");
  }
}

TEST_F(FileWindows, CartelleELettureAPezzi) {
  // A file larger than one read buffer, read in pieces.
  std::string grande(200000, '\0');
  for (std::size_t i = 0; i < grande.size(); ++i)
    grande[i] = static_cast<char>((i * 131u + 7u) & 0xFF);
  const std::string binario = platform::unisci(dir, "grande.bin");
  {
    auto f = fs->crea(binario, err);
    bool ok = f && f->scrivi(grande.data(), grande.size(), err) && f->conferma(err);
    verifica(ok, "write 200000 bytes", err.testo());
  }
  verifica(fs->leggi(binario, letto, err) && letto == grande,
           "read them back unchanged (no text-mode translation)");

  // Folders made with those above them, and listed; a file read in pieces at
  // any offset; what is not a regular file refused at once.
  {
    const std::string sotto = platform::unisci(platform::unisci(dir, "nuova è"), "più giù");
    verifica(fs->crea_cartella(sotto, err) && fs->crea_cartella(sotto, err),
             "crea_cartella, twice, with the one above it", err.testo());
    verifica(GetFileAttributesW(w16(sotto).c_str()) != INVALID_FILE_ATTRIBUTES,
             "the folder is there");
    platform::errore_file e11;
    verifica(!fs->crea_cartella(platform::unisci(binario, "dentro"), e11) &&
                 e11.file == platform::unisci(binario, "dentro") && motivo_pulito(e11),
             "crea_cartella under a file: error", e11.testo());
    std::vector<std::string> nomi;
    verifica(fs->elenca(platform::unisci(dir, "nuova è"), nomi, err) && elenco(nomi) == "[più giù]",
             "elenca a folder with non-ASCII names", elenco(nomi) + err.testo());

    auto f = fs->apri(binario, err);
    verifica(f != nullptr && f->dimensione() == grande.size(), "apri: a file and its size",
             err.testo());
    if (f) {
      std::string pezzo(70000, '?');
      std::size_t letti = 0;
      verifica(f->leggi_a(150000, pezzo.data(), pezzo.size(), letti, err) && letti == 50000 &&
                   pezzo.compare(0, letti, grande, 150000, letti) == 0,
               "leggi_a: the last bytes, up to the end", err.testo());
      verifica(f->leggi_a(grande.size(), pezzo.data(), 5, letti, err) && letti == 0,
               "leggi_a: nothing past the end", err.testo());
      verifica(f->leggi_a(7, pezzo.data(), 10, letti, err) && letti == 10 &&
                   pezzo.compare(0, 10, grande, 7, 10) == 0,
               "leggi_a: back near the start", err.testo());
    }
    platform::errore_file e12, e13, e14;
    verifica(!fs->apri(dir, e12) && e12.file == dir && !e12.mancante, "apri refuses a folder",
             e12.testo());
    verifica(!fs->apri("NUL", e13) && e13.motivo.find("not a regular file") != std::string::npos,
             "apri refuses a device", e13.testo());
    verifica(
        !fs->apri(platform::unisci(dir, "manca è.dat"), e14) && motivo_pulito(e14) && e14.mancante,
        "apri a missing file: error, said to be missing", e14.testo());
  }
}

// The package's replace: a file renamed over another in one step, the error
// of a missing one; leftover temporary files told by their writer's process;
// a device at a target's name refused.
TEST_F(FileWindows, SpostamentiETemporaneiRimasti) {
  const std::string a = platform::unisci(dir, "sposta \xC3\xA8.dat"),
                    b = platform::unisci(dir, "sposta b.dat");
  auto fa = fs->crea(a, err);
  auto fb = fs->crea(b, err);
  verifica(fa && fb && fa->scrivi("nuovo", 5, err) && fa->conferma(err) &&
               fb->scrivi("vecchio", 7, err) && fb->conferma(err),
           "two files written", err.testo());
  verifica(fs->sposta(a, b, err) && !fs->esiste(a) && leggi_diretto(w16(b)) == "nuovo",
           "sposta replaces the file", err.testo());
  platform::errore_file e15;
  verifica(!fs->sposta(a, b, e15) && e15.file == a && e15.mancante && motivo_pulito(e15),
           "sposta of a missing file: error naming it", e15.testo());
  verifica(fs->cancella(b, err), "cancella", err.testo());
  verifica(fs->sincronizza_cartella(dir, err), "sincronizza_cartella", err.testo());
  char proprio[32];
  std::snprintf(proprio, sizeof proprio, ".tmp-%08lx-00000001",
                static_cast<unsigned long>(GetCurrentProcessId()));
  verifica(!fs->temporaneo_orfano(proprio), "a temporary file of this process is not a leftover");
  verifica(fs->temporaneo_orfano(".tmp-fffffff0-00000001"), "one of a process that is gone is");
  verifica(!fs->temporaneo_orfano("altro.tmp") && !fs->temporaneo_orfano(".tmp-xyz"),
           "other names are not");
  platform::errore_file e16;
  verifica(fs->crea(platform::unisci(dir, "NUL"), e16) == nullptr,
           "a device at the name is not replaced", e16.testo());
}

}  // namespace
