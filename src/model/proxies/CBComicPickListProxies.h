#pragma once

#include "model/proxies/CBProxyItemMultipleEdit.h"

namespace cv::model
{

// The proxies of a comic's genres and tags: each stands for one pick-list value, keeps the
// value's name in its own display name and, while prepared, renames the value itself. The plain
// kind serves the edit of one comic, the multiple-edit kind that of several.

class CBComicProxyGenre : public CBProxyItem
{
    CV_REFLECTABLE
public:
    CBComicProxyGenre();
    QStringList linkedKeys() const override { return {QStringLiteral("DisplayName")}; }
};

class CBComicProxyGenreMultipleEdit : public CBProxyItemMultipleEdit
{
    CV_REFLECTABLE
public:
    CBComicProxyGenreMultipleEdit();
    QStringList linkedKeys() const override { return {QStringLiteral("DisplayName")}; }
};

class CBComicProxyTag : public CBProxyItem
{
    CV_REFLECTABLE
public:
    CBComicProxyTag();
    QStringList linkedKeys() const override { return {QStringLiteral("DisplayName")}; }
};

class CBComicProxyTagMultipleEdit : public CBProxyItemMultipleEdit
{
    CV_REFLECTABLE
public:
    CBComicProxyTagMultipleEdit();
    QStringList linkedKeys() const override { return {QStringLiteral("DisplayName")}; }
};

} // namespace cv::model
