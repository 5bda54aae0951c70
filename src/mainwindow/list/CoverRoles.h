#pragma once

#include <QVariant>

namespace cv::model
{
class Reflectable;
}

namespace cv::mainwindow
{

// What a row of the item list answers for the cover views' roles (see ItemListRoles.h): a
// comic's cover file and its shelf card's texts. Folder rows and other objects answer nothing,
// so the views draw their placeholder. Read only when a view asks for a row it shows.
QVariant coverRoleData(const model::Reflectable& object, int role);

} // namespace cv::mainwindow
