// Texts shared by the dialogs: a base string id in the user's language, the
// English text for log lines, and the kind names with their handset folder.
#pragma once

#include <QString>
#include <string>

#include "app/workflows/app_state.h"
#include "app/workflows/message_ids.h"

class QWidget;

namespace tidewell::app {

QString DialogText(const AppState& state, int base);
std::string EnglishText(int base);

// The base id of the kind's name: 155 Contacts .. 161 Voice, 158 for My Video,
// 160 for My Image, 166 for Any Files; 0 outside 1..10.
int KindNameId(int objectKind);
// 181..184 for kinds 4, 9, 6, 10 (the handset folder); 0 for the others.
int KindFolderId(int objectKind);
// "%s (%s)" of name and the kind's folder text when it has one, else name.
QString WithKindFolder(const AppState& state, const QString& name, int objectKind);

// Shows the text of base with caption 703 and the error icon.
void ShowErrorText(QWidget* parent, const AppState& state, int base);

}  // namespace tidewell::app
