#pragma once
// The user reads Portuguese whatever the machine's LANG: the program calls
// PreparaIdiomaPortugues before it creates the application and
// ConfiguraIdiomaPortugues right after, so that Qt's own dialogs (file,
// print, colour, the overwrite question) come translated from Qt's pt_BR
// catalogues and dates, month names and numbers follow the pt-BR locale.
class QCoreApplication;

namespace ui {

// Qt's system locale becomes pt-BR: the file dialog's model reads it (not the
// default locale) for its dates and sizes. Qt reads the system locale once,
// from the environment, while the application is created; so this runs
// before, and puts the environment back at once: the C library's locale
// (set from the environment by the application) and the environment child
// processes inherit stay the machine's. Answers false when Qt had already
// read it (an application exists), which nothing can change afterwards.
bool PreparaIdiomaPortugues();

// Answers false when Qt's pt_BR catalogue is not installed (Debian package
// qt6-translations-l10n); the locale is set all the same.
bool ConfiguraIdiomaPortugues(QCoreApplication &app);

} // namespace ui
