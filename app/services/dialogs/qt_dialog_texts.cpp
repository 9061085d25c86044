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

// The translator in force; QCoreApplication keeps only a pointer to it.
std::unique_ptr<QTranslator>& InstalledTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

const char* QtCatalogueOf(int language) {
  if (language < 0 || static_cast<size_t>(language) >= kCatalogues.size()) return "";
  return kCatalogues[static_cast<size_t>(language)];
}

void UseQtTextsOf(int language) {
  std::unique_ptr<QTranslator>& installed = InstalledTranslator();
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  const QString catalogue = QString::fromLatin1(QtCatalogueOf(language));
  if (catalogue.isEmpty()) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
  if (QCoreApplication::installTranslator(translator.get())) installed = std::move(translator);
}

}  // namespace tidewell::app
