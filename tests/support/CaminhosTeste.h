#pragma once
// Where the tests find the project's files and the programs they start. The
// paths belong to one clone and one build folder: they are written into a
// generated unit of the build folder (tests/CMakeLists.txt) and never onto a
// compile line, so that the test sources compile alike in every clone.
#include <QString>

namespace caminhos {

QString PastaFontes();  // the clone's root
QString PastaEsquema(); // db/schema, the DDL of the test databases
QString PeerHTTPS();    // support/peer_https.py
QString PeerSMTP();     // support/peer_smtp.py
QString Stoqval();      // the program (check/stoqval)
QString Driver();       // tests/driver's dms_driver
QString SondaIdioma();  // tests/driver's dms_sonda_idioma
QString GeradorDemo();  // db/demo's dms_make_demo

} // namespace caminhos
