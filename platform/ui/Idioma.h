#pragma once
// The user reads Portuguese whatever the machine's LANG: the program calls
// ConfiguraIdiomaPortugues once, right after creating the application, so
// that Qt's own dialogs (file, print, colour, the overwrite question) come
// translated from Qt's pt_BR catalogues and dates, month names and numbers
// follow the pt-BR locale.
class QCoreApplication;

namespace ui {

// Answers false when Qt's pt_BR catalogue is not installed (Debian package
// qt6-translations-l10n); the locale is set all the same.
bool ConfiguraIdiomaPortugues(QCoreApplication &app);

} // namespace ui
