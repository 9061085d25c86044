// The texts Qt draws itself in the program's dialogs (the file and folder
// choosers' labels and buttons, the message boxes' Cancel button) follow the
// program's language, from Qt's own translations where they are installed.
#pragma once

namespace tidewell::app {

// Makes Qt's own texts those of language (an index 0..6, as the "Language"
// setting keeps it). English, an unknown index and a translation that is not
// installed leave Qt's English texts.
void UseQtTextsOf(int language);

// The name of Qt's translation catalogue for language ("qt_fr"), empty for
// English and an unknown index.
const char* QtCatalogueOf(int language);

}  // namespace tidewell::app
