#include "../gui_helpers.h"
#include "Verbinden.h"
#include "buttons.h"
#include "prometheus_fixture.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ConnectDialog : public testing::Test
{
protected:
    // What the user types into the fields, in order; an empty text leaves a field alone.
    struct Typed
    {
        QString address, user, password, token, ca;
    };

    void type(const Typed &typed)
    {
        const struct
        {
            QLineEdit *field;
            const QString &text;
        } fields[] = {{dialog.EditAdresse, typed.address},
                      {dialog.EditBenutzer, typed.user},
                      {dialog.EditKennwort, typed.password},
                      {dialog.EditToken, typed.token},
                      {dialog.EditCA, typed.ca}};
        for (const auto &entry : fields) {
            if (entry.text.isEmpty())
                continue;
            QTest::mouseClick(entry.field, Qt::LeftButton);
            QTest::keyClicks(entry.field, entry.text);
        }
    }

    // Shows the dialog modally, runs `inDialog` in it and gives its modal result; a dialog
    // still up afterwards is left with "Abbrechen".
    int run(const std::function<void()> &inDialog)
    {
        WhenShown(&dialog, [this, inDialog] {
            inDialog();
            if (dialog.isVisible())
                QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        });
        return Screen->ShowModal(&dialog);
    }

    // Every text the dialog shows: its title, labels, group titles and buttons.
    QStringList shownTexts() const
    {
        QStringList texts{dialog.windowTitle()};
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            texts << label->text();
        for (const QGroupBox *group : dialog.findChildren<QGroupBox *>())
            texts << group->title();
        for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
            texts << button->text();
        return texts;
    }

    QTemporaryDir folder;
    TVerbinden dialog;
};

QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

} // namespace

TEST_F(ConnectDialog, DeclaredFieldsAndButtons)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rechner verbinden"));
    EXPECT_EQ(Verbinden, &dialog);
    const struct
    {
        QLabel *label;
        QString text;
        QWidget *field;
    } captions[] = {{dialog.LabelAdresse, "&Adresse:", dialog.EditAdresse},
                    {dialog.LabelBenutzer, "&Benutzer:", dialog.EditBenutzer},
                    {dialog.LabelKennwort, "&Kennwort:", dialog.EditKennwort},
                    {dialog.LabelToken, "&Token-Datei:", dialog.EditToken},
                    {dialog.LabelCA, "&CA-Datei:", dialog.EditCA}};
    for (const auto &caption : captions) {
        EXPECT_EQ(caption.label->text(), caption.text);
        EXPECT_EQ(caption.label->buddy(), caption.field) << caption.text.toStdString();
    }
    EXPECT_EQ(dialog.EditAdresse->placeholderText(),
              QStringLiteral("https://prometheus.example:9090"));
    EXPECT_EQ(dialog.EditKennwort->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.OKButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog.OKButton->isDefault());
    EXPECT_EQ(dialog.BitBtn1->text(), QStringLiteral("Abbrechen"));
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST_F(ConnectDialog, TypedAddressUserAndPasswordAreAcceptedAndThePasswordShowsNowhere)
{
    bool focusInAddress = false;
    QStringList textsWhileUp;
    const int result = run([&] {
        focusInAddress = dialog.EditAdresse->hasFocus();
        type({"https://prom.example:9090", "anna", "ge<b>heim", {}, {}});
        textsWhileUp = shownTexts();
        QTest::keyClick(dialog.EditKennwort, Qt::Key_Return); // the default button
    });
    EXPECT_TRUE(focusInAddress);
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(dialog.Accepted());
    EXPECT_EQ(dialog.Accepted()->url, QUrl("https://prom.example:9090"));
    EXPECT_EQ(dialog.Accepted()->user, QStringLiteral("anna"));
    EXPECT_EQ(dialog.Accepted()->password, QStringLiteral("ge<b>heim"));
    EXPECT_TRUE(dialog.Accepted()->tokenFile.isEmpty());
    for (const QString &text : textsWhileUp + shownTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("heim"))) << text.toStdString();
    EXPECT_NE(dialog.EditKennwort->displayText(), QStringLiteral("ge<b>heim"));

    // Leaving the next showing with "Abbrechen" accepts nothing.
    EXPECT_EQ(run([] {}), mrAbort);
    EXPECT_FALSE(dialog.Accepted());
}

TEST_F(ConnectDialog, CredentialsInTheAddressMoveIntoTheirFields)
{
    const int result = run([&] {
        type({"https://anna:geheim@prom.example:9090/prometheus", {}, {}, {}, {}});
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(dialog.Accepted());
    EXPECT_EQ(dialog.Accepted()->url, QUrl("https://prom.example:9090/prometheus"));
    EXPECT_EQ(dialog.Accepted()->user, QStringLiteral("anna"));
    EXPECT_EQ(dialog.Accepted()->password, QStringLiteral("geheim"));
    EXPECT_EQ(dialog.EditAdresse->text(), QStringLiteral("https://prom.example:9090/prometheus"));
    EXPECT_EQ(dialog.EditBenutzer->text(), QStringLiteral("anna"));
    for (const QString &text : shownTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("geheim"))) << text.toStdString();
}

TEST_F(ConnectDialog, ShowConnectionFillsTheFieldsAndLeavesThePasswordEmpty)
{
    PrometheusConnection remembered;
    remembered.url = QUrl("http://prom:9090");
    remembered.user = QStringLiteral("anna");
    remembered.caFile = QStringLiteral("/etc/volumo/ca.pem");
    dialog.EditKennwort->setText(QStringLiteral("alt"));
    dialog.ShowConnection(remembered);
    EXPECT_EQ(dialog.EditAdresse->text(), QStringLiteral("http://prom:9090"));
    EXPECT_EQ(dialog.EditBenutzer->text(), QStringLiteral("anna"));
    EXPECT_TRUE(dialog.EditKennwort->text().isEmpty());
    EXPECT_TRUE(dialog.EditToken->text().isEmpty());
    EXPECT_EQ(dialog.EditCA->text(), QStringLiteral("/etc/volumo/ca.pem"));
}

// Each row is typed into an empty dialog and OK pressed: the dialog stays up with the reason,
// the focus in the field to mend, and every field as typed.
TEST_F(ConnectDialog, WhatCannotBeUsedIsSaidAndNothingTypedIsLost)
{
    const QString token = writeFile(folder, QStringLiteral("token"), "abc\n");
    const QString noCertificate = writeFile(folder, QStringLiteral("kein.pem"), "kein PEM\n");
    const QString missing = folder.filePath(QStringLiteral("fehlt"));
    ASSERT_FALSE(token.isEmpty());
    ASSERT_FALSE(noCertificate.isEmpty());
    const QString address = QStringLiteral("https://prom:9090");
    const struct
    {
        const char *name;
        Typed typed;
        QString problem;
        QLineEdit *TVerbinden::*field;
    } rows[] = {
        {"no address", {}, ParsePrometheusAddress({}).problem, &TVerbinden::EditAdresse},
        {"ftp address",
         {"ftp://prom:9090", "anna", "geheim", {}, {}},
         ParsePrometheusAddress("ftp://prom:9090").problem,
         &TVerbinden::EditAdresse},
        {"address without host",
         {"https://", {}, {}, {}, {}},
         ParsePrometheusAddress("https://").problem,
         &TVerbinden::EditAdresse},
        {"password without user",
         {address, {}, "geheim", {}, {}},
         "Zum Kennwort fehlt der Benutzer.",
         &TVerbinden::EditBenutzer},
        {"user without password",
         {address, "anna", {}, {}, {}},
         "Zum Benutzer fehlt das Kennwort.",
         &TVerbinden::EditKennwort},
        {"user and token",
         {address, "anna", "geheim", token, {}},
         "Bitte entweder Benutzer und Kennwort oder eine Token-Datei angeben, nicht beides.",
         &TVerbinden::EditToken},
        {"missing token file",
         {address, {}, {}, missing, {}},
         QString("Die Token-Datei %1 kann nicht gelesen werden.").arg(missing),
         &TVerbinden::EditToken},
        {"token file a folder",
         {address, {}, {}, folder.path(), {}},
         QString("Die Token-Datei %1 kann nicht gelesen werden.").arg(folder.path()),
         &TVerbinden::EditToken},
        {"missing CA file",
         {address, {}, {}, token, missing},
         QString("Die CA-Datei %1 kann nicht gelesen werden.").arg(missing),
         &TVerbinden::EditCA},
        {"CA file without certificate",
         {address, {}, {}, {}, noCertificate},
         QString("Die CA-Datei %1 enthält kein Zertifikat im PEM-Format.").arg(noCertificate),
         &TVerbinden::EditCA},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        dialog.ShowConnection({});
        bool stayed = false;
        QString problem;
        QWidget *focus = nullptr;
        QStringList fields;
        const int result = run([&] {
            type(row.typed);
            QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
            // Whatever closes the dialog does so once control is back in the event loop.
            QTest::qWait(0);
            stayed = dialog.isVisible();
            problem = dialog.LabelFehler->text();
            focus = QApplication::focusWidget();
            for (QLineEdit *field : {dialog.EditAdresse, dialog.EditBenutzer, dialog.EditKennwort,
                                     dialog.EditToken, dialog.EditCA})
                fields << field->text();
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(result, mrAbort);
        EXPECT_FALSE(dialog.Accepted());
        EXPECT_EQ(problem, row.problem);
        EXPECT_EQ(focus, dialog.*row.field);
        EXPECT_EQ(fields, QStringList({row.typed.address, row.typed.user, row.typed.password,
                                       row.typed.token, row.typed.ca}));
        EXPECT_FALSE(problem.contains(QStringLiteral("geheim")));
    }
}

TEST_F(ConnectDialog, ATokenFileChosenThroughItsButtonAndACaFileAreAccepted)
{
    const QString token = writeFile(folder, QStringLiteral("token"), "abc\n");
    ASSERT_FALSE(token.isEmpty());
    TestCertificate certificate;
    if (certificate.certificate.isEmpty())
        GTEST_SKIP() << "openssl is needed to make a certificate for the CA file";

    QString chooserTitle;
    const int result = run([&] {
        type({"https://prom:9090", {}, {}, {}, certificate.certificate});
        // The file dialog is modal in its turn: answered from inside its own event loop.
        auto *answer = new QTimer(&dialog);
        QObject::connect(answer, &QTimer::timeout, answer, [&, answer] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            answer->stop();
            chooserTitle = chooser->windowTitle();
            chooser->selectFile(token);
            static_cast<QDialog *>(chooser)->accept(); // as its "Öffnen" button does
        });
        answer->start(0);
        QTest::mouseClick(dialog.ButtonToken, Qt::LeftButton);
        // Back in the dialog once the file dialog is gone, as a window manager hands it back
        // (the offscreen platform leaves no window active).
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(dialog.EditToken->text(), QDir::toNativeSeparators(token));
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(chooserTitle, QStringLiteral("Token-Datei auswählen"));
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(dialog.Accepted());
    EXPECT_EQ(dialog.Accepted()->tokenFile, token);
    EXPECT_EQ(dialog.Accepted()->caFile, certificate.certificate);
    EXPECT_TRUE(dialog.Accepted()->user.isEmpty());
}
