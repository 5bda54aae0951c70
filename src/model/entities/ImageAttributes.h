#pragma once

#include <QString>

#include <span>
#include <vector>

namespace cv::model
{

class ClassRegistry;

// An attribute of the data model that holds an image file: a bare file name inside the
// document's image folder, or a full path. Every pass over the image files of a database (moving
// them, cleaning up the unused ones, repairing missing ones) reads the attributes from here, so
// an image attribute added to a class is added here once and no pass can miss it.
struct ImageAttribute {
    const char* className; // the declaring class; its sub-classes hold the attribute too
    const char* key;
    const char* title; // what a user reads for a file of this attribute
};

// Every image attribute, by the class that declares it.
std::span<const ImageAttribute> imageAttributes();

// One image attribute of one concrete entity.
struct EntityImageKey {
    QString entity;
    QString key;
    QString title;
};

// The image attributes of every concrete entity of `classes`, in the order of the classes, each
// entity's attributes in the order of imageAttributes().
std::vector<EntityImageKey> entityImageKeys(const ClassRegistry& classes);

} // namespace cv::model
