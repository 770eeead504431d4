#pragma once
// The Qt application object of the programs and of the widget tests.

#include <QApplication>

#include <memory>

namespace gui {

// Qt applies the desktop's locale to the C library when the application is made (on a Croatian
// desktop a decimal comma for strtod and printf). Texts and collation keep the desktop's locale;
// numbers are read and written in the C form, as stored data, files and printouts expect.
void KeepCNumbers();

// A QApplication followed by KeepCNumbers; argc must outlive the application.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv);

}  // namespace gui
