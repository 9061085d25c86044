/*
 * Turns the tool's command line into a CliRequest or an error message. ParseCliArguments walks the
 * arguments once, setting flags and value options through member-pointer tables and collecting the
 * remaining words. TakePositionals then reads the command and its kind, folder or files from those
 * words. CheckCombination rejects options that do not belong to the chosen command or that
 * conflict with each other. --help and --version skip both checks, and CliUsage returns the help
 * text with the kind names and exit code table filled in.
 */
#include "tools/cli_arguments.h"

#include <charconv>
#include <cstddef>

#include "tools/cli_exit_codes.h"

namespace tidewell::cli {
namespace {

// Longest --select list taken; the handset's list is never longer.
constexpr size_t kMaxSelected = 100000;

// Maps an option name to the CliRequest string member it fills, so one loop handles every value
// option.
struct ValueOption {
  const char* name;
  std::string CliRequest::*target;
};

const ValueOption kStringOptions[] = {
    {"--port", &CliRequest::port},
    {"--password-file", &CliRequest::passwordFile},
    {"--remember", &CliRequest::remember},
    {"--match", &CliRequest::match},
};

struct FlagOption {
  const char* name;
  bool CliRequest::*target;
};

// A short and a long form point at the same member, so -q and --quiet set the same flag.
const FlagOption kFlags[] = {
    {"--outlook", &CliRequest::outlook}, {"--dry-run", &CliRequest::dryRun}, {"--quiet", &CliRequest::quiet},
    {"-q", &CliRequest::quiet},
    {"--verbose", &CliRequest::verbose}, {"-v", &CliRequest::verbose},  {"--help", &CliRequest::help},
    {"-h", &CliRequest::help},           {"--version", &CliRequest::version},
};

// Parses a comma-separated list of positive numbers and appends each to numbers. Every piece must
// be a whole decimal number of at least 1: "1,3,4" gives 1, 3 and 4, while "", "1,,2", "1,", "0",
// "+1" and "1a" all fail. The list is refused once it would exceed kMaxSelected numbers, and
// numbers parsed before a failure stay in numbers.
bool ParseSelection(const std::string& text, std::vector<int>& numbers) {
  size_t start = 0;
  // After a trailing comma, start equals text.size(), so the empty last piece is still parsed and
  // then rejected.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string::npos ? text.size() : comma;
    int number = 0;
    const auto [stop, error] = std::from_chars(text.data() + start, text.data() + end, number);
    // stop must reach end so trailing characters such as "1a" fail; from_chars also reports values
    // too large for int as an error.
    if (error != std::errc() || stop != text.data() + end || number < 1 || numbers.size() >= kMaxSelected) {
      return false;
    }
    numbers.push_back(number);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
  return false;
}

// The commands that take one folder and nothing else.
struct FolderCommand {
  const char* name;
  CliCommand command;
};

const FolderCommand kFolderCommands[] = {
    {"backup", CliCommand::Backup},
    {"restore", CliCommand::Restore},
    {"verify", CliCommand::Verify},
};

// A failed parse carries no request, only the message.
ParsedArguments Fail(std::string error) { return {std::nullopt, std::move(error)}; }

// Reads the positional words into the request; "" when they fit the command.
std::string TakePositionals(const std::vector<std::string>& words, CliRequest& request) {
  if (words.empty()) return "no command given";
  const std::string& command = words[0];
  // Reads the kind from the second word for commands that need one and stores it in request.kind.
  // It returns an error when that word is missing or names no kind.
  const auto needKind = [&]() -> std::string {
    if (words.size() < 2) return "\"" + command + "\" needs a kind: " + CliKindNames();
    request.kind = FindCliKind(words[1]);
    if (request.kind == nullptr) return "unknown kind \"" + words[1] + "\"; kinds are " + CliKindNames();
    return {};
  };
  if (command == "ports") {
    request.command = CliCommand::Ports;
    if (words.size() != 1) return "\"ports\" takes no arguments";
    return {};
  }
  if (command == "receive") {
    request.command = CliCommand::Receive;
    if (std::string error = needKind(); !error.empty()) return error;
    // The kind is checked before the word count, so receive with a bad kind reports the kind even
    // when the folder is missing.
    if (words.size() != 3) return "usage: receive KIND FOLDER";
    request.folder = words[2];
    return {};
  }
  if (command == "list") {
    request.command = CliCommand::List;
    if (std::string error = needKind(); !error.empty()) return error;
    if (words.size() != 2) return "usage: list KIND";
    return {};
  }
  if (command == "send") {
    request.command = CliCommand::Send;
    if (std::string error = needKind(); !error.empty()) return error;
    if (words.size() < 3) return "usage: send KIND FILE...";
    // Every word after the kind is a file, so send takes one or more files.
    request.files.assign(words.begin() + 2, words.end());
    return {};
  }
  // backup, restore and verify share one shape: exactly one folder and no kind.
  for (const FolderCommand& folderCommand : kFolderCommands) {
    if (command != folderCommand.name) continue;
    request.command = folderCommand.command;
    if (words.size() != 2) return std::string("usage: ") + folderCommand.name + " FOLDER";
    request.folder = words[1];
    return {};
  }
  return "unknown command \"" + command + "\"";
}

// Returns the message for the first rule the request breaks, or "" when it breaks none. The rules
// are checked in a fixed order, so a request that breaks several gets the earliest message.
std::string CheckCombination(const CliRequest& request, bool haveSelect) {
  if (!request.remember.empty() && request.command != CliCommand::Ports) return "--remember belongs to \"ports\"";
  if ((haveSelect || !request.match.empty()) && request.command != CliCommand::Receive) {
    return "--select and --match belong to \"receive\"";
  }
  if (haveSelect && !request.match.empty()) return "give --select or --match, not both";
  if (request.outlook && request.command != CliCommand::Receive && request.command != CliCommand::Backup) {
    return "--outlook belongs to \"receive\" and \"backup\"";
  }
  if (request.dryRun && request.command != CliCommand::Restore) return "--dry-run belongs to \"restore\"";
  // verify and restore --dry-run never talk to a handset, so the port and password file options
  // are refused for them.
  const bool handsetless = request.command == CliCommand::Verify || request.dryRun;
  if (handsetless && (!request.port.empty() || !request.passwordFile.empty())) {
    return "--port and --password-file have no use without a handset (verify, restore --dry-run)";
  }
  const bool choosing = request.command == CliCommand::List || haveSelect || !request.match.empty();
  // Choosing objects by list, --select or --match needs a kind the handset lists, so kinds for
  // which IsRecordKind is true are refused.
  if (choosing && request.kind != nullptr && IsRecordKind(*request.kind)) {
    return "the handset lists only file kinds (not contacts, calendar or todo) for choosing";
  }
  if (request.quiet && request.verbose) return "give --quiet or --verbose, not both";
  return {};
}

}  // namespace

ParsedArguments ParseCliArguments(const std::vector<std::string>& arguments) {
  CliRequest request;
  std::vector<std::string> words;
  bool haveSelect = false;
  bool optionsEnded = false;
  // The loop walks by index because a value option may consume the next argument by advancing i.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Empty words, words not starting with a dash and a lone dash are positional, as is everything
    // after "--".
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      words.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> inlineValue;
    // Only long options split at "=": "--port=COM3" gives the name --port and the value COM3,
    // while "-q=x" keeps the whole text as its name and is later reported as unknown.
    if (const size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = argument.substr(0, equals);
      inlineValue = argument.substr(equals + 1);
    }
    const auto takeValue = [&]() -> std::optional<std::string> {
      // An inline value wins. Otherwise the next argument is taken even if it starts with a dash,
      // so "--port --quiet" sets the port to "--quiet".
      if (inlineValue) return inlineValue;
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    bool known = false;
    for (const FlagOption& flag : kFlags) {
      // A flag written with "=value" does not match here and ends up as an unknown option.
      if (name == flag.name && !inlineValue) {
        request.*flag.target = true;
        known = true;
      }
    }
    for (const ValueOption& option : kStringOptions) {
      if (name != option.name) continue;
      const auto value = takeValue();
      // An empty value, as in "--port=", is refused just like a missing one.
      if (!value || value->empty()) return Fail(name + " needs a value");
      request.*option.target = *value;
      known = true;
    }
    if (name == "--select") {
      const auto value = takeValue();
      // Repeated --select options append to the same list.
      if (!value || !ParseSelection(*value, request.select)) return Fail("--select needs numbers such as 1,3,4");
      haveSelect = true;
      known = true;
    }
    if (!known) return Fail("unknown option \"" + argument + "\"");
  }
  // --help and --version return without requiring a command, but unknown or malformed options have
  // already failed before this point.
  if (request.help || request.version) return {request, {}};
  if (std::string error = TakePositionals(words, request); !error.empty()) return Fail(error);
  if (std::string error = CheckCombination(request, haveSelect); !error.empty()) return Fail(error);
  return {request, {}};
}

// The text joins a fixed literal with CliKindNames and ExitCodeTable, so the kind list and exit
// codes follow those functions.
std::string CliUsage() {
  return std::string(
             "Usage: tidewell-cli COMMAND [OPTIONS]\n"
             "\n"
             "Moves data between this computer and a handset on a USB cable.\n"
             "\n"
             "Commands:\n"
             "  ports                         list the serial ports that may be a handset, and why\n"
             "                                one cannot be opened\n"
             "  ports --remember PORT         add that port's USB ids to the list of handsets\n"
             "  receive KIND FOLDER           receive every object of KIND into FOLDER\n"
             "  receive KIND FOLDER --select N,...   only the objects with these numbers of `list`\n"
             "  receive KIND FOLDER --match GLOB     only the objects whose title matches GLOB\n"
             "  list KIND                     show the titles of the handset's objects of KIND\n"
             "  send KIND FILE...             send files to the handset\n"
             "  backup FOLDER                 back up the handset's nine kinds into FOLDER, which must\n"
             "                                not hold a backup yet; writes FOLDER/manifest.sha256\n"
             "  restore FOLDER                send a backup's nine kinds back to the handset\n"
             "  restore FOLDER --dry-run      list per kind the files a restore would send, without\n"
             "                                a handset\n"
             "  verify FOLDER                 check a backup against its manifest: names missing,\n"
             "                                changed and extra files\n"
             "\n"
             "A backup runs, in this order: video, my-video, image, my-image, audio, voice,\n"
             "contacts, calendar, todo, each into its own sub folder of FOLDER. The manifest\n"
             "gives each file's size on a comment line and its SHA-256 in the form that\n"
             "\"sha256sum -c manifest.sha256\" checks (run it inside FOLDER).\n"
             "\n"
             "Kinds: ") +
         CliKindNames() +
         "\n"
         "\n"
         "Options:\n"
         "  --port PORT            use this port instead of looking for the handset\n"
         "  --password-file FILE   read the handset password from the first line of FILE\n"
         "  --outlook              receive calendar entries (backup: to-dos) in the form\n"
         "                         Outlook reads\n"
         "  --dry-run              restore: only list what would be sent\n"
         "  -q, --quiet            print nothing but errors\n"
         "  -v, --verbose          also print every progress notice of the service\n"
         "  -h, --help             show this text\n"
         "  --version              show the version\n"
         "\n"
         "On a terminal the progress bar shows the object's and the overall percentage, the\n"
         "bytes and the rate: a send counts the bytes of its files, a receive the bytes of\n"
         "the download as the service writes them to its working file.\n"
         "\n"
         "Exit codes:\n" +
         ExitCodeTable();
}

}  // namespace tidewell::cli
