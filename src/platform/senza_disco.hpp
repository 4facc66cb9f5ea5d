// A file system with no disk and no folders of its own (one held in memory,
// or one that only answers reads): what it does about the disk and the
// folders, said once and on purpose rather than by defaults a real backend
// could inherit without a word. Such a file system derives from this and
// gives its files' own operations.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace platform {

class file_system_senza_disco : public file_system {
 public:
  // Nothing to put on a disk, no leftovers, nothing to hold back or to take.
  bool sincronizza_cartella(const std::string&, errore_file&) override { return true; }
  bool temporaneo_orfano(std::string_view) override { return false; }
  std::unique_ptr<blocco_cartella> trattieni_fine() override {
    return std::make_unique<blocco_cartella>();
  }
  std::unique_ptr<blocco_cartella> togli_se_interrotto(const std::string&) override {
    return std::make_unique<blocco_cartella>();
  }
  std::unique_ptr<blocco_cartella> blocca_cartella(const std::string&, presa,
                                                   std::chrono::milliseconds,
                                                   const std::function<void(const std::string&)>&,
                                                   errore_file&) override {
    return std::make_unique<blocco_cartella>();
  }
  // No folder is made, none has anything listed, nothing is made runnable.
  bool crea_cartella(const std::string& c, errore_file& e) override {
    e = {c, "no folders on this file system"};
    return false;
  }
  bool elenca(const std::string&, std::vector<std::string>& nomi, errore_file&) override {
    nomi.clear();
    return true;
  }
  bool rendi_eseguibile(const std::string& p, errore_file& e) override {
    e = {p, "no programs on this file system"};
    return false;
  }
  // Every file is the program's own.
  bool di_altro_utente(const std::string&) override { return false; }
};

}  // namespace platform
