import QtQuick
import QtQuick.Dialogs

// The image pickers' open-file dialog: the desktop's own where the platform theme offers one, Qt
// Quick's otherwise. src/ui/desktop_qt.cpp makes one per request, with its window, folder and
// filter, and answers the caller from its accepted and rejected signals.
FileDialog {
    fileMode: FileDialog.OpenFile
    modality: Qt.WindowModal
}
