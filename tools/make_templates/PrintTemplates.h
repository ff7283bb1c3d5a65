#pragma once
// The report templates that ship in Templates/PrintTemplates.prt: each a
// Header, a Details and a Footer part in the note stream form, with the
// placeholders the records-list report fills ("Report Title", "Field Name",
// "Field Value" tags on text items, each with its own placeholder number).
#include <QByteArray>
#include <QString>
#include <vector>

struct TShippedPrintTemplate
{
    int ID = 0;
    QString TemplateName;
    QByteArray Header, Details, Footer;
};

// Needs a QGuiApplication (fonts).
std::vector<TShippedPrintTemplate> ShippedPrintTemplates();
