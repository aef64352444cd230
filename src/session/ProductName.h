#pragma once

#include <QString>

namespace kestu::session {

// The add-on's name. The load hands it to the application object, which gives it to the Qt
// application made there, the user's temporary folder and the documents' creator; the headless run
// takes the same name, so that it writes where the add-on writes.
inline QString productName() {
    return QStringLiteral("kestu-antemortem");
}

} // namespace kestu::session
