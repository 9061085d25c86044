/*
 * Builds the main window and routes its commands: nine kind buttons with labels in a 3 x 3 grid,
 * the File, Option and Help menus, and a status bar holding a warning icon and a hint text.
 * Initialize must run once after construction; it binds the log to the window's notice channel,
 * builds the parts, and lets BuildMenus set every text in the stored language through ApplyTexts.
 * Each button and menu action carries its command id into OnCommand, which sets the object kind
 * and starts OnAction, or runs the quick action, a language change, the version box or closing.
 * Notices posted to the window's channel arrive in event() as CNoticeEvents and go on to
 * WindowProc, and the two single-shot timers feed OnTimer. The destructor stops the timers,
 * revokes the channel and waits for a running transfer thread before the window goes.
 */
#include "app/brisk_dlg.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cstring>
#include <span>

#include "app/kind_icons.h"
#include "app/language_selection.h"
#include "app/notice_event.h"
#include "app/services/default_path.h"
#include "app/services/dialogs/hover_button.h"
#include "app/services/dialogs/message_box.h"
#include "app/services/dialogs/progress_dlg.h"
#include "app/services/dialogs/qt_dialog_texts.h"
#include "app/services/dialogs/sel_down.h"
#include "app/services/dialogs/status_hint_label.h"
#include "app/services/dialogs/two_stage_progress_dlg.h"
#include "app/services/dialogs/version_dlg.h"
#include "app/tooltip_style.h"
#include "app/warning_icon_label.h"
#include "app/workflows/message_ids.h"
#include "app/workflows/operation_commands.h"
#include "app/workflows/language_setting.h"
#include "app/workflows/operation_kinds.h"
#include "app/workflows/string_table.h"
#include "app/workflows/window_kind.h"
#include "platform/documents_folder.h"
#include "platform/network_path.h"

namespace tidewell::app {

namespace {

// The name the log client tags this window's entries with.
constexpr char kClassName[] = "CBriskDlg";
// String base of the window title, set in ApplyTexts.
constexpr int kWindowTitleString = 101;
// Pixel size of the warning icon that OnLogError shows in the status bar.
constexpr int kStatusIconSize = 16;
constexpr int kStatusTextIndent = 4;
// Every kind button has this fixed size; its label is 16 pixels wider so the text can wrap past
// the button's edges.
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 72;

// The buttons in the order of their labels 1054..1062 (strings 103..109, 117, 118).
struct ButtonSlot {
  // buttonId is the control id that OnCommand receives and GetButton searches for; the two strings
  // are bases passed to Text in ApplyTexts, and iconId goes to KindIcon.
  int buttonId;
  int labelString;
  int tooltipString;
  int iconId;
};
// A slot's index also indexes m_pButtons, m_pLabels and kGridPosition, and IDC_FIRST_LABEL plus
// the index gives the label's id.
constexpr std::array<ButtonSlot, 9> kButtonSlots{{
    {IDC_CONTACTS, 103, 155, 188},
    {IDC_CALENDAR, 104, 156, 232},
    {IDC_TODO, 105, 157, 234},
    {IDC_VIDEO, 106, 158, 233},
    {IDC_AUDIO, 107, 159, 190},
    {IDC_IMAGE, 108, 160, 189},
    {IDC_VOICE, 109, 161, 193},
    {IDC_BACKUP, kBackupLabelString, kBackupTooltipString, kBackupIconId},
    {IDC_ANY_FILES, 118, 166, 195},
}};
// Where each slot sits in the 3 x 3 grid: records, media, the rest.
constexpr std::array<int, 9> kGridPosition{0, 1, 2, 3, 4, 5, 6, 8, 7};

// File menu "Select operation" entries: command and text.
struct MenuEntry {
  // command is also stored as the QAction's data, which is how ApplyTexts looks up its text and
  // GetMenuCommand finds it.
  int command;
  int textString;
};
// Menu order of the operation submenu; BuildMenus appends Backup after a separator, and its text
// comes from kMenuBackup, not from this table.
constexpr std::array<MenuEntry, 8> kOperationMenu{{
    {ID_FILE_VIDEO, 903},
    {ID_FILE_IMAGE, 904},
    {ID_FILE_AUDIO, 905},
    {ID_FILE_CONTACTS, 906},
    {ID_FILE_CALENDAR, 907},
    {ID_FILE_TODO, 908},
    {ID_FILE_VOICE, 909},
    {ID_FILE_ANY_FILES, 910},
}};
// Option menu languages in menu order (Danish before Chinese).
constexpr std::array<MenuEntry, 7> kLanguageMenu{{
    {32800, 915}, {32801, 916}, {32802, 917}, {32803, 918}, {32804, 919}, {32805, 920}, {32806, 921},
}};
// String bases of the menu titles and of the three commands whose texts ApplyTexts sets one by
// one.
constexpr int kMenuFile = 901, kMenuSelectOperation = 902, kMenuBackup = 911, kMenuExit = 912, kMenuOption = 913,
              kMenuLanguage = 914, kMenuHelp = 922, kMenuVersion = 923;

// Every status-bar hint shown while the mouse is over a kind button (Backup
// has none): the lead text and the button's file types.
QStringList FileTypeHints(const QString& lead) {
  // Backup is left out because OnButtonHover shows an empty text for it, so the list holds one
  // hint for each of the other eight buttons.
  QStringList hints;
  for (const ButtonSlot& entry : kButtonSlots) {
    if (entry.buttonId != IDC_BACKUP) hints << lead + QString::fromUtf8(FileTypesOfButton(entry.buttonId));
  }
  return hints;
}

}  // namespace

// The notice channel is created with this window as its target, and each timer's timeout reaches
// OnTimer with that timer's id.
CBriskDlg::CBriskDlg(AppState& state, QString productLine, QString noticeLine, QWidget* parent)
    : QMainWindow(parent),
      m_state(state),
      m_strProductLine(std::move(productLine)),
      m_strNoticeLine(std::move(noticeLine)),
      m_log(kClassName),
      m_pOwnChannel(CNoticeChannel::Create(this)) {
  // Single-shot, so each timer fires once; OnThreadCheckTimer and OnTransferTimeout kill their
  // timer and re-arm only through SetTimer.
  m_checkTimer.setSingleShot(true);
  m_timeoutTimer.setSingleShot(true);
  connect(&m_checkTimer, &QTimer::timeout, this, [this] { OnTimer(TIMER_CHECK_THREAD); });
  connect(&m_timeoutTimer, &QTimer::timeout, this, [this] { OnTimer(TIMER_TRANSFER_TIMEOUT); });
}

// Timers stop first so no OnTimer runs during teardown, and the channel is revoked before a
// running transfer thread is terminated and awaited; the application relies on this wait before it
// unbinds the service.
CBriskDlg::~CBriskDlg() {
  m_checkTimer.stop();
  m_timeoutTimer.stop();
  m_pOwnChannel->Revoke();
  if (m_pWinThread) {
    TerminateTransThread();
    WaitForThreadEnd(*m_pWinThread);
  }
  SettleAbandonedTransfer();
}

// This handle is the one given to the log and the hover buttons, and the one the notice handlers
// post to themselves through.
NoticeWindow* CBriskDlg::GetNoticeWindow() { return m_pOwnChannel->Handle(); }

// Text follows the language in use; English is for log lines, so the log reads the same whatever
// language the window shows.
QString CBriskDlg::Text(int base) const { return QString::fromStdString(LoadText(base, m_state.m_nLanguage)); }
std::string CBriskDlg::English(int base) const { return LoadText(base, kEnglish); }

// The log must bind to this window's channel before anything else is built: on a nonzero result
// Initialize returns false with no widgets made.
bool CBriskDlg::Initialize() {
  if (CAppLog::GetInstance().Initialize(GetNoticeWindow()) != 0) return false;
  setWindowIcon(ProgramIcon());
  // A fixed-size window: there is nothing to gain from maximising or resizing it.
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  // The buttons and the status bar must exist before BuildMenus, because ApplyTexts uses the
  // labels, buttons and status label without null checks.
  BuildButtons();
  BuildStatusBar();
  // Last of the parts: it gives every part its texts in the stored language.
  BuildMenus();
  InitOperationPath();
  // With SetFixedSize the window keeps the size its layout asks for, so it also resizes itself
  // when texts in a new language change the labels.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  return true;
}

// Buttons sit in grid rows 0, 2 and 4 and their labels in rows 1, 3 and 5 below them.
void CBriskDlg::BuildButtons() {
  auto* central = new QWidget(this);
  auto* grid = new QGridLayout(central);
  grid->setContentsMargins(18, 14, 18, 10);
  grid->setHorizontalSpacing(22);
  grid->setVerticalSpacing(10);
  // One style object serves all nine buttons; setStyle takes no ownership, so the window as its
  // parent deletes it.
  auto* tooltipStyle = new CTooltipStyle();
  tooltipStyle->setParent(this);
  QFont bold = font();
  bold.setBold(true);
  for (size_t slot = 0; slot < kButtonSlots.size(); ++slot) {
    const ButtonSlot& entry = kButtonSlots[slot];
    auto* button = new CHoverButton(entry.buttonId, GetNoticeWindow(), central);
    // The object name carries the button id, as "button" followed by the id.
    button->setObjectName(QStringLiteral("button%1").arg(entry.buttonId));
    button->setIcon(KindIcon(entry.iconId));
    button->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setStyle(tooltipStyle);
    button->setToolTipDuration(kTooltipDurationMilliseconds);
    button->setAutoDefault(false);
    // The id is captured by value, so each button sends its own command to OnCommand.
    connect(button, &QPushButton::clicked, this, [this, id = entry.buttonId] { OnCommand(id); });
    auto* label = new QLabel(central);
    // Label ids run on from IDC_FIRST_LABEL in slot order, the same ids ApplyTexts later passes to
    // IsLabelCentredVertically.
    label->setObjectName(QStringLiteral("label%1").arg(IDC_FIRST_LABEL + static_cast<int>(slot)));
    label->setFont(bold);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFixedWidth(kButtonWidth + 16);
    // For example slot 7 (Backup) has position 8, giving grid row 8 / 3 * 2 = 4 and column 8 % 3 =
    // 2, with its label in row 5; slot 8 takes position 7, column 1.
    const int position = kGridPosition[slot];
    const int row = position / 3 * 2;
    const int column = position % 3;
    grid->addWidget(button, row, column, Qt::AlignHCenter);
    grid->addWidget(label, row + 1, column, Qt::AlignHCenter | Qt::AlignTop);
    m_pButtons[slot] = button;
    m_pLabels[slot] = label;
  }
  setCentralWidget(central);
}

// Every action starts with no text and holds its command in data(); ApplyLanguageMenu at the end
// fills in the texts, and the triggered signal passes the command to OnCommand.
void CBriskDlg::BuildMenus() {
  auto addCommand = [this](QMenu* menu, int command) {
    QAction* action = menu->addAction(QString());
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    return action;
  };
  m_pFileMenu = menuBar()->addMenu(QString());
  m_pOperationMenu = m_pFileMenu->addMenu(QString());
  for (const MenuEntry& entry : kOperationMenu) addCommand(m_pOperationMenu, entry.command);
  m_pOperationMenu->addSeparator();
  // Backup stays in the operation submenu, after the separator; Exit sits in the File menu below
  // the submenu.
  addCommand(m_pOperationMenu, ID_FILE_BACKUP);
  addCommand(m_pFileMenu, ID_FILE_EXIT);

  m_pOptionMenu = menuBar()->addMenu(QString());
  m_pLanguageMenu = m_pOptionMenu->addMenu(QString());
  m_pLanguageGroup = new QActionGroup(this);
  // In an exclusive group checking one language clears the check of the one before.
  m_pLanguageGroup->setExclusive(true);
  for (const MenuEntry& entry : kLanguageMenu) {
    QAction* action = addCommand(m_pLanguageMenu, entry.command);
    action->setCheckable(true);
    m_pLanguageGroup->addAction(action);
  }

  m_pHelpMenu = menuBar()->addMenu(QString());
  addCommand(m_pHelpMenu, ID_HELP_VERSION);
  ApplyLanguageMenu();
}

// The icon stays hidden until OnLogError shows it; the text takes stretch 1, so it gets all the
// width the icon leaves.
void CBriskDlg::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("statusBar%1").arg(IDC_STATUS_BAR));
  // No size grip, since the window has a fixed size.
  bar->setSizeGripEnabled(false);
  m_pStatusIcon = new CWarningIconLabel(kStatusIconSize, bar);
  m_pStatusIcon->setVisible(false);
  m_pStatusText = new CStatusHintLabel(bar);
  m_pStatusText->setIndent(kStatusTextIndent);
  bar->addWidget(m_pStatusIcon);
  bar->addWidget(m_pStatusText, 1);
}

// Qt's standard dialog texts are switched first, so every text set below and every later box speak
// one language.
void CBriskDlg::ApplyTexts() {
  UseQtTextsOf(m_state.m_nLanguage);
  setWindowTitle(Text(kWindowTitleString));
  for (size_t slot = 0; slot < kButtonSlots.size(); ++slot) {
    m_pLabels[slot]->setText(Text(kButtonSlots[slot].labelString));
    const int labelId = IDC_FIRST_LABEL + static_cast<int>(slot);
    const Qt::Alignment vertical =
        IsLabelCentredVertically(labelId, m_state.m_nLanguage) ? Qt::AlignVCenter : Qt::AlignTop;
    m_pLabels[slot]->setAlignment(Qt::AlignHCenter | vertical);
    m_pButtons[slot]->setToolTip(Text(kButtonSlots[slot].tooltipString));
  }
  // m_pStatusText is held as a plain QLabel; the cast reaches the hint label it was built as, and
  // is skipped if it is not one.
  if (auto* hint = qobject_cast<CStatusHintLabel*>(m_pStatusText)) {
    hint->ReserveRoomFor(FileTypeHints(Text(kFileTypeSupportString)));
  }
  m_pFileMenu->setTitle(Text(kMenuFile));
  m_pOperationMenu->setTitle(Text(kMenuSelectOperation));
  m_pOptionMenu->setTitle(Text(kMenuOption));
  m_pLanguageMenu->setTitle(Text(kMenuLanguage));
  m_pHelpMenu->setTitle(Text(kMenuHelp));
  // The Option menu holds only the language submenu, whose title is set above, so it has no
  // actions of its own to name.
  for (QMenu* menu : {m_pOperationMenu, m_pFileMenu, m_pLanguageMenu, m_pHelpMenu}) {
    // Separators and submenu entries carry no data, so toInt gives 0, no table entry matches, and
    // the text they already have stays.
    for (QAction* action : menu->actions()) {
      const int command = action->data().toInt();
      int textString = 0;
      for (const MenuEntry& entry : kOperationMenu) {
        if (entry.command == command) textString = entry.textString;
      }
      for (const MenuEntry& entry : kLanguageMenu) {
        if (entry.command == command) textString = entry.textString;
      }
      if (command == ID_FILE_BACKUP) textString = kMenuBackup;
      if (command == ID_FILE_EXIT) textString = kMenuExit;
      if (command == ID_HELP_VERSION) textString = kMenuVersion;
      if (textString != 0) action->setText(Text(textString));
    }
  }
}

// Sets all texts first, then checks the language entry of the stored language and unchecks the
// rest.
void CBriskDlg::ApplyLanguageMenu() {
  // The menu follows the stored language, not only the one in memory.
  const int current = GetLanguage(m_state);
  ApplyTexts();
  for (QAction* action : m_pLanguageGroup->actions()) {
    const int command = action->data().toInt();
    action->setChecked(LanguageOfCommand(command) == current);
    // The Chinese entry can be chosen only when IsChineseSystem reports true; otherwise it stays
    // greyed out.
    if (command == LanguageCommand(LANGUAGE_CHINESE)) action->setEnabled(IsChineseSystem());
  }
}

// Kind buttons are tried first through FindKindByButton; the File menu's kind commands are taken
// as one range, so every id between ID_FILE_CONTACTS and ID_FILE_ANY_FILES counts as one.
void CBriskDlg::OnCommand(int id) {
  if (const KindEntry* kind = FindKindByButton(id)) {
    m_state.m_nObjectKind = kind->windowKind;
    OnAction();
    return;
  }
  if (id >= ID_FILE_CONTACTS && id <= ID_FILE_ANY_FILES) {
    m_state.m_nObjectKind = KindForMenuCommand(id, m_state.m_nObjectKind);
    OnAction();
    return;
  }
  // The Backup button and the Backup menu entry both run the quick action.
  if (id == IDC_BACKUP || id == ID_FILE_BACKUP) {
    OnQuickAction();
  } else if (id >= ID_LANGUAGE_ENGLISH && id <= ID_LANGUAGE_LAST) {
    OnLanguageMenu(id);
  } else if (id == ID_HELP_VERSION) {
    CVersionDlg dialog(m_state, m_strProductLine, m_strNoticeLine, this);
    dialog.DoModal();
  } else if (id == ID_FILE_EXIT || id == ID_CLOSE_DIALOG) {
    close();
  }
}

// The language is stored, the texts and the thread locale change, and the menu is checked again
// from the stored value.
void CBriskDlg::OnLanguageMenu(int command) {
  const int language = LanguageOfCommand(command);
  SetLanguage(m_state, language);
  ApplyTexts();
  ApplyThreadLocale(m_state);
  ApplyLanguageMenu();
  // The clicked entry is then checked by its command directly, so the menu shows the choice even
  // when the stored language reads back otherwise.
  for (QAction* action : m_pLanguageGroup->actions()) action->setChecked(action->data().toInt() == command);
  m_log.DebugF("OnLanguageMenu", "Language=%d", language);
}

void CBriskDlg::InitOperationPath() {
  // The buffer starts zeroed, so it still holds a terminated string if GetDefaultPath writes
  // nothing.
  std::array<char, kDefaultPathBufferSize> buffer{};
  if (GetDefaultPath(std::span<char, kDefaultPathBufferSize>(buffer))) {
    const std::string stored(buffer.data());
    // A stored path is used only when it is not empty and is not a network path; otherwise the
    // default folder is computed and saved in its place.
    if (!stored.empty() && !IsNetworkPath(stored)) {
      m_strOperationPath = stored;
      m_log.DebugF("InitOperationPath", "%s", m_strOperationPath.c_str());
      return;
    }
  }
  SetOperationPath(GetDefaultFolder());
}

// Clears the operation path, both in memory and stored, then answers with the documents folder, or
// with the folder of the running program read from /proc/self/exe, or with an empty string if both
// fail; for example "/opt/app/bin/brisk" gives "/opt/app/bin".
std::string CBriskDlg::GetDefaultFolder() {
  SetOperationPath("");
  std::string documents = DocumentsFolder().string();
  if (!documents.empty()) return documents;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

// The member changes even when SetDefaultPath fails; the result tells only whether the path was
// stored.
bool CBriskDlg::SetOperationPath(const std::string& path) {
  m_strOperationPath = path;
  return SetDefaultPath(path);
}

// Searches the nine buttons by control id; null before BuildButtons or for an id no button has.
QPushButton* CBriskDlg::GetButton(int id) const {
  for (CHoverButton* button : m_pButtons) {
    if (button != nullptr && button->GetControlId() == id) return button;
  }
  return nullptr;
}

// Only plain command entries are matched, never separators or submenus; the first match in the
// order listed wins.
QAction* CBriskDlg::GetMenuCommand(int id) const {
  for (QMenu* menu : {m_pOperationMenu, m_pFileMenu, m_pLanguageMenu, m_pHelpMenu}) {
    if (menu == nullptr) continue;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator() && action->menu() == nullptr && action->data().toInt() == id) return action;
    }
  }
  return nullptr;
}

// Both work before BuildStatusBar, giving an empty text and false.
QString CBriskDlg::GetStatusText() const { return m_pStatusText != nullptr ? m_pStatusText->text() : QString(); }
bool CBriskDlg::IsStatusIconShown() const { return m_pStatusIcon != nullptr && !m_pStatusIcon->isHidden(); }

// Any id other than the two timer ids reports false.
bool CBriskDlg::IsTimerActive(int id) const {
  if (id == TIMER_CHECK_THREAD) return m_checkTimer.isActive();
  if (id == TIMER_TRANSFER_TIMEOUT) return m_timeoutTimer.isActive();
  return false;
}

// True while a transfer run exists and its thread has not ended.
bool CBriskDlg::IsTransferRunning() const { return m_pWinThread != nullptr && !m_pWinThread->control.HasEnded(); }

// The pointer points into the current run and is valid only until m_pWinThread changes.
const CTransThread* CBriskDlg::GetTransferRequest() const {
  return m_pWinThread != nullptr ? &m_pWinThread->request : nullptr;
}

// Error and information boxes are modal, owned by this window, and take their caption in the
// current language.
void CBriskDlg::ShowErrorId(int base) { ShowError(Text(base)); }
void CBriskDlg::ShowError(const QString& text) {
  ShowMessage(this, text, Text(kErrorCaption), MessageIcon::Error);
}
void CBriskDlg::ShowInfoId(int base) { ShowInfo(Text(base)); }
void CBriskDlg::ShowInfo(const QString& text) {
  ShowMessage(this, text, Text(kInformationCaption), MessageIcon::Information);
}

// Other events go on to QMainWindow. The channel is held by shared_ptr for the whole call;
// WindowProc runs only for a notice the channel accepts, and Complete runs either way, with 0 for
// a notice that was not accepted.
bool CBriskDlg::event(QEvent* event) {
  if (event->type() != CNoticeEvent::EventType()) return QMainWindow::event(event);
  auto* notice = static_cast<CNoticeEvent*>(event);
  const std::shared_ptr<CNoticeChannel> channel = notice->Channel();
  intptr_t result = 0;
  if (channel->Accepts(*notice)) result = WindowProc(notice->Message(), notice->WParam(), notice->LParam());
  channel->Complete(*notice, result);
  return true;
}

void CBriskDlg::keyPressEvent(QKeyEvent* event) {
  // Escape never closes or changes the main window.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// Stopping both timers keeps OnTimer from firing after the window has begun to close; the transfer
// thread is left to the destructor.
void CBriskDlg::closeEvent(QCloseEvent* event) {
  m_log.Information("OnClose", "Kill all timers.");
  KillTimer(TIMER_CHECK_THREAD);
  KillTimer(TIMER_TRANSFER_TIMEOUT);
  QMainWindow::closeEvent(event);
}

}  // namespace tidewell::app
