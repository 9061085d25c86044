// The kind names of the command line and the program's kinds behind them.
#pragma once

#include <string>
#include <string_view>

namespace tidewell::cli {

struct CliKind {
  const char* name;  // "contacts"
  int windowKind;    // WindowKind, for the program's message table
};

// nullptr for a name that is not a kind.
const CliKind* FindCliKind(std::string_view name);
// nullptr for a window kind without a command-line name.
const CliKind* FindCliKindOfWindowKind(int windowKind);
// "contacts, calendar, ..." for help and error texts.
std::string CliKindNames();
// The service's kind of a window kind.
int ServiceKindOfCli(const CliKind& kind);
// Contacts, calendar and to-dos are records; the rest are files.
bool IsRecordKind(const CliKind& kind);

}  // namespace tidewell::cli
