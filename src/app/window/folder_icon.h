#pragma once
// The picture on "Quelle" and "Ziel".

#include <QIcon>

namespace poi {

QIcon OpenFolderIcon();

}  // namespace poi
