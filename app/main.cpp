// Tidewell: moves a person's data between this PC and a handset.
#include <QApplication>
#include <cstring>

#include "app/brisk_app.h"
#include "app/sync_program_coordinator.h"

namespace {

// Hidden option for start-up measurements: straight to the main window.
constexpr char kSkipSplashOption[] = "--skip-splash";

bool HasOption(int argc, char** argv, const char* option) {
  for (int index = 1; index < argc; ++index) {
    if (std::strcmp(argv[index], option) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tidewell"));
  tidewell::app::BriskAppOptions options;
  options.showSplash = !HasOption(argc, argv, kSkipSplashOption);
  options.syncGuard = std::make_shared<tidewell::app::CSyncProgramCoordinator>();
  tidewell::app::CBriskApp program(std::move(options));
  return program.Run();
}
