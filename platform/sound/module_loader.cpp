// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound layer's module, loaded once per process and kept.

#include "platform/sound/module_loader.h"

#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace platform::sound {

SoundLayer* soundLayer(const QString& path)
{
    // One module per process, whoever asks first.
    static QMutex lock;
    static QString loadedFrom;
    static SoundLayer* layer = nullptr;
    static bool tried = false;
    QMutexLocker locked(&lock);
    if (tried)
        return loadedFrom == path ? layer : nullptr;
    tried = true;
    loadedFrom = path;
    QLibrary module(path);
    // Never unloaded: the sound libraries do not survive being unloaded.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    const auto get = reinterpret_cast<GetSoundLayer>(module.resolve(kSoundLayerSymbol));
    if (!get) {
        qWarning("ホシワタリ: the sound layer cannot be loaded, the game plays silently (%s)",
                 qPrintable(module.errorString()));
        return nullptr;
    }
    layer = get();
    return layer;
}

} // namespace platform::sound
