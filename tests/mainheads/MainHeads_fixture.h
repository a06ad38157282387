#pragma once

// The main window offscreen with a program folder and a home folder of its own; the start timer
// stays off and the tests run the start-up steps they need.

#include "main/MainForm.h"
#include "main/parts/MainGridHeads.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

class MainHeadsTest : public ::testing::Test {
protected:
    MainHeadsTest();
    ~MainHeadsTest() override;

    // A new main window with fresh heads (the old one is closed first).
    void Create();
    // Writes Languages/<Code>.ulng with the pairs (caption key, translation).
    void WriteLanguage(const QString& Code, const QList<std::pair<QString, QString>>& Pairs);
    // Loads the language and re-captions the window as the language menu does.
    void SwitchLanguage(const QString& Code);
    // The rights the server sends for a manager.
    void GiveRights(int ManagerID, std::initializer_list<int> Rights);
    void SavePicture(QWidget* Widget, const QString& Name);
    void Pump();

    QTemporaryDir Dir;
    std::unique_ptr<TMainForm> Main;
};
