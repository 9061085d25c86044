#include "app/services/dialogs/qt_dialog_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <memory>

namespace tidewell::app {
namespace {

// By language index: English, French, German, Swedish, Italian, Chinese
// (traditional), Danish.
constexpr std::array<const char*, 7> kCatalogues{"", "qt_fr", "qt_de", "qt_sv", "qt_it", "qt_zh_TW", "qt_da"};

// The translator in force and its language; QCoreApplication keeps only a
// pointer to it.
struct InstalledTexts {
  std::unique_ptr<QTranslator> translator;
  int language = -1;
};
InstalledTexts& Installed() {
  static InstalledTexts installed;
  return installed;
}

}  // namespace

const char* QtCatalogueOf(int language) {
  if (language < 0 || static_cast<size_t>(language) >= kCatalogues.size()) return "";
  return kCatalogues[static_cast<size_t>(language)];
}

void UseQtTextsOf(int language) {
  InstalledTexts& installed = Installed();
  // Reading a catalogue is not free, and the window applies its texts more
  // than once: the one in force stays.
  if (installed.translator && installed.language == language) return;
  if (installed.translator) {
    QCoreApplication::removeTranslator(installed.translator.get());
    installed.translator.reset();
  }
  const QString catalogue = QString::fromLatin1(QtCatalogueOf(language));
  if (catalogue.isEmpty()) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
  if (QCoreApplication::installTranslator(translator.get())) {
    installed.translator = std::move(translator);
    installed.language = language;
  }
}

}  // namespace tidewell::app
