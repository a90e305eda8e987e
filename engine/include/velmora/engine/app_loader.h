#pragma once

#include "velmora/engine/engine.h"

#include <QLibrary>
#include <QString>
#include <memory>

namespace velmora::engine {

// The one symbol the application library exports.
inline constexpr char appEntryName[] = "velmora_app_main";
using AppEntry = int (*)(Engine *);

// Loads the application library and runs its entry point with the engine.
class VELMORA_ENGINE_API AppLoader {
public:
    // The install's own library folder, next to the program's bin folder.
    static QString defaultLibraryPath();

    // False with a reason when the file is missing, not a library, or lacks the entry point.
    bool load(const QString &path, QString *error = nullptr);
    // The entry point's result; -1 when nothing is loaded.
    int run(Engine &engine) const;

private:
    std::unique_ptr<QLibrary> m_library;
    AppEntry m_entry = nullptr;
};

} // namespace velmora::engine
