// GNU gettext: the catalogue of the domain nomvane-cli, found beside the
// program (its ../share/locale, as both the build tree and an installed
// prefix lay it out), else where the build was told it is installed. The
// texts come in UTF-8 whatever the locale's character set: COutput converts
// them for the terminal as it converts every other text.
#include <libintl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Messages.h"

namespace {

const char kDomain[] = "nomvane-cli";

std::string CatalogueDirectory() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string path(self, static_cast<size_t>(length));
    path.resize(path.rfind('/') + 1);
    path += "../share/locale";
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path;
  }
  return NOMVANE_LOCALEDIR;
}

}  // namespace

void ChooseMessageLanguage() {
  setlocale(LC_MESSAGES, "");
  bindtextdomain(kDomain, CatalogueDirectory().c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* Tr(const char* english) { return dgettext(kDomain, english); }

bool MessagesInJapanese() {
  static const char kProbe[] = "renamed";
  return std::string(Tr(kProbe)) != kProbe;
}

std::string SystemErrorText(long error) { return std::strerror(static_cast<int>(error)); }
