// What a folder holds, before and after a run that failed: the checks of the
// fault tests, in process and end to end.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace prova {

// A folder in the snapshot.
inline const std::string marca_cartella = "<folder>";

// File name → bytes; a folder shows as marca_cartella.
using istantanea = std::map<std::string, std::string>;
istantanea fotografa(const std::filesystem::path& d);

// The names of the files `compile` writes, and those of a whole build.
std::vector<std::string> nomi_uscite();
std::vector<std::string> nomi_build();

// Earlier files of every name a run writes, with recognisable content, and
// one file no run touches.
void semina(const std::filesystem::path& d, const std::vector<std::string>& nomi_file);

// After a failure on `colpito`: nothing temporary, nothing unknown, every
// file either as it was before or exactly this run's (`nuovo`), the failed
// one as it was.
void controlla_cartella(const istantanea& prima, const istantanea& dopo, const istantanea& nuovo,
                        const std::string& colpito);

}  // namespace prova
