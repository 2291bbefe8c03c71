// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words the file-open dialog's Type column shows for a folder and for the
// root, in the desktop's language. Since Qt 6 Qt asks its translations for
// them under a context of its own, which many translations (Ukrainian among
// them) do not have yet; they have the same words under the file dialog's
// context, where Qt 5 asked. The newer is asked first, then the older, then
// the English word stays.

#include <QString>

QString FolderTypeName();
QString DriveTypeName();
