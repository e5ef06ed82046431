#include "app/window/folder_icon.h"

#include <QPixmap>

namespace poi {
namespace {

// An open yellow folder in the 16-colour palette.
const char* const kOpenFolder[] = {
    "16 16 4 1",
    "  c None",
    ". c #000000",
    "d c #808000",
    "y c #FFFF00",
    "                ",
    "                ",
    " ....           ",
    ".dddd.          ",
    ".dddddd.......  ",
    ".dddddddddddd.  ",
    ".ddd............",
    ".dd.yyyyyyyyyyy.",
    ".dd.yyyyyyyyyy. ",
    ".d.yyyyyyyyyyy. ",
    ".d.yyyyyyyyyy.  ",
    "..yyyyyyyyyyy.  ",
    "..yyyyyyyyyy.   ",
    ".............   ",
    "                ",
    "                ",
};

}  // namespace

QIcon OpenFolderIcon() {
  // QIcon derives the grey image of the disabled state from this one.
  return QIcon(QPixmap(kOpenFolder));
}

}  // namespace poi
