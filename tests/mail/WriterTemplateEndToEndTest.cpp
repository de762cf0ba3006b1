/*
 * Sends a word-processor HTML newsletter to three readers through a local SMTP server and checks
 * each delivered mail against the template filled in by hand. The fixture page and its pictures
 * are copied into a temporary folder, and a TMessageGenerator is loaded with the page, the sender
 * data and the recipients. SendRun then drives it through SmtpMailTransport to the AiosmtpdServer,
 * which records every message as JSON. Each mail is compared with expectedPage's string
 * replacement, both as text and as the tag sequence Python's HTML parser reads, and its MIME
 * structure is checked.
 */
#include "AiosmtpdServer.h"
#include "MailTestSupport.h"
#include "SendRunFakes.h"
#include "mail/GeneratorMailSource.h"
#include "mail/SendRun.h"
#include "mail/SmtpMailTransport.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// A newsletter saved as HTML by a word processor: the placeholders typed into its text stand
// there with their brackets as character references, and its pictures lie beside it.
constexpr char kTemplate[] = "Einladung.html";
// The picture file names the saved page refers to; the test copies fixture images under exactly
// these names into the template's folder so the mails can embed them.
constexpr char kLogo[] = "Einladung_html_8c1e0f3a7b2d4e91.png";
constexpr char kSignet[] = "Einladung_html_3f9a0c6e2b71d584.gif";

using Reader = TestReader;

// Built once on first call and shared by the recipient setup and the per-mail checks, so the test
// pairs message i from the server with entry i here. The three readers cover a title and a company
// with an ampersand, an address with '+' and no company or title, and names outside Latin-1.
const std::vector<Reader>& readers()
{
    static const std::vector<Reader> list{
        {QStringLiteral("anna@example.com"), QStringLiteral("Frau"), QStringLiteral("Dr."), QStringLiteral("Anna"),
         QStringLiteral("Müller-Lüdenscheidt"), QStringLiteral("Müller & Söhne GmbH"), QStringLiteral("Hauptstraße 5"),
         QStringLiteral("50667"), QStringLiteral("Köln"), QStringLiteral("Sehr geehrte")},
        {QStringLiteral("juergen+news@example.com"), QStringLiteral("Herr"), QString(), QStringLiteral("Jürgen"),
         QStringLiteral("Schmidt"), QString(), QStringLiteral("Am Anger 1"), QStringLiteral("04109"),
         QStringLiteral("Leipzig"), QStringLiteral("Lieber")},
        // Beyond ISO-8859-1: the part goes out as UTF-8.
        {QStringLiteral("lukasz@example.com"), QStringLiteral("Herr"), QString(), QStringLiteral("Łukasz"),
         QStringLiteral("Wójcik"), QStringLiteral("Wójcik Ogrody"), QStringLiteral("ul. Długa 3"),
         QStringLiteral("80-827"), QStringLiteral("Gdańsk"), QStringLiteral("Sehr geehrter")},
    };
    return list;
}

// Fills the fields the template's &lt;#A...&gt; placeholders take; the Subject set here is checked
// again in the MIME check.
TSenderMailData senderData()
{
    TSenderMailData sender;
    sender.setText(SenderField::FirmenName, QStringLiteral("Gärtnerei Blütenreich"));
    sender.setText(SenderField::Strasse, QStringLiteral("Rosenweg 7"));
    sender.setText(SenderField::PLZ, QStringLiteral("53111"));
    sender.setText(SenderField::Ort, QStringLiteral("Bonn"));
    sender.setText(SenderField::Subject, QStringLiteral("Einladung zum Tag der offenen Tür"));
    sender.setText(SenderField::From, QStringLiteral("news@example.org"));
    return sender;
}

// Returns an empty string when the file cannot be opened, which the placeholder assertion after
// the read then reports.
QString readUtf8(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The page as the reader of the template sees it filled in: every placeholder, written as it
// stands in the file, replaced by the reader's or the sender's value; in an attribute as its
// text, in a link as part of the URL (the readers' addresses need no percent-encoding there).
QString expectedPage(const QString& page, const Reader& reader, const TSenderMailData& sender)
{
    // Order matters, because replace() runs top to bottom: the alt entry must come before the
    // plain &lt;#EFirma&gt; it contains. For Anna it yields alt="Einladung für Müller &amp; Söhne
    // GmbH"; with the plain token first, the raw '&' would land in the attribute unescaped.
    const std::vector<std::pair<const char*, QString>> values{
        {"alt=\"Einladung für &lt;#EFirma&gt;\"",
         QStringLiteral("alt=\"Einladung für ") + reader.firma.toHtmlEscaped() + QLatin1Char('"')},
        {"mailto:%3C#EEmail%3E", QStringLiteral("mailto:") + reader.email},
        {"Abmelden%20%3C#EEmail%3E", QStringLiteral("Abmelden%20") + reader.email},
        // Split where the language or the font changed inside: the value, then the tags.
        {"&lt;#E<span lang=\"pl-PL\">Vorname</span>&gt;",
         reader.vorname + QStringLiteral("<span lang=\"pl-PL\"></span>")},
        {"&lt;#<font face=\"Liberation Serif,\nserif\">EStrasse</font>&gt;",
         reader.strasse + QStringLiteral("<font face=\"Liberation Serif,\nserif\"></font>")},
        {"&lt;#EFirma&gt;", reader.firma},
        {"&lt;#EAnrede&gt;", reader.anrede},
        {"&lt;#ETitel&gt;", reader.titel},
        {"&lt;#EVorname&gt;", reader.vorname},
        {"&lt;#EName&gt;", reader.name},
        {"&lt;#EStrasse&gt;", reader.strasse},
        {"&lt;#EPLZ&gt;", reader.plz},
        {"&lt;#EOrt&gt;", reader.ort},
        {"&lt;#EBFormel&gt;", reader.bformel},
        {"&lt;#EEmail&gt;", reader.email},
        {"&lt;#AFirmenName&gt;", sender.text(SenderField::FirmenName)},
        {"&lt;#AStrasse&gt;", sender.text(SenderField::Strasse)},
        {"&lt;#APLZ&gt;", sender.text(SenderField::PLZ)},
        {"&lt;#AOrt&gt;", sender.text(SenderField::Ort)},
    };
    QString expected = page;
    // Each token is replaced wherever it occurs; an empty value, such as Jürgen's Titel, removes
    // the placeholder entirely.
    for (const auto& [token, value] : values)
        expected.replace(QString::fromUtf8(token), value);
    return expected;
}

// The start and end tags of a page in their order, as Python's HTML parser reads them.
QStringList parsedTags(const QString& page)
{
    // Prints one line per tag, '<name' or '</name', with '/' added for self-closing tags, followed
    // by key=value for each attribute. HTMLParser hands attribute values over unescaped, so &amp;
    // shows as '&', as a browser reads it.
    static const char script[] = R"(import sys
from html.parser import HTMLParser
class Tags(HTMLParser):
    def handle_starttag(self, tag, attrs): print("<" + tag, *(f"{k}={v}" for k, v in attrs))
    def handle_endtag(self, tag): print("</" + tag)
    def handle_startendtag(self, tag, attrs): print("<" + tag + "/", *(f"{k}={v}" for k, v in attrs))
parser = Tags(convert_charrefs=True)
parser.feed(sys.stdin.buffer.read().decode("utf-8"))
parser.close()
)";
    QProcess parser;
    // The page goes to the script on standard input, encoded as UTF-8 to match the script's
    // decode.
    parser.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    parser.write(page.toUtf8());
    parser.closeWriteChannel();
    // A run that does not finish within 60 seconds, or that exits non-zero, yields a one-entry
    // list holding this message instead of tags.
    if (!parser.waitForFinished(60000) || parser.exitCode() != 0)
        return {QStringLiteral("the HTML parser failed")};
    // SkipEmptyParts drops the empty string after the final newline.
    return QString::fromUtf8(parser.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(WriterTemplateEndToEnd, EveryMailShowsItsReadersValuesAndNoPlaceholder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString templateFile = folder.filePath(QLatin1String(kTemplate));
    ASSERT_TRUE(QFile::copy(MailingFixture(QStringLiteral("writer/") + QLatin1String(kTemplate)), templateFile));
    ASSERT_TRUE(
        QFile::copy(MailingFixture(QStringLiteral("vorlage/bilder/Kopf.png")), folder.filePath(QLatin1String(kLogo))));
    ASSERT_TRUE(
        QFile::copy(MailingFixture(QStringLiteral("vorlage/logo.gif")), folder.filePath(QLatin1String(kSignet))));
    const QString page = readUtf8(templateFile);
    // Guards the premise: the saved page must hold the placeholders as escaped brackets, or the
    // checks below would pass without testing anything.
    ASSERT_TRUE(page.contains(QLatin1String("&lt;#EName&gt;")));

    AiosmtpdServer server({});
    // Port 0 means the server did not start; its error is printed.
    ASSERT_NE(server.port(), 0) << server.startError().toStdString();
    const TSenderMailData sender = senderData();
    auto generator = std::make_unique<TMessageGenerator>();
    generator->LoadHtmlFile(templateFile);
    generator->SetSenderData(sender);
    TRecipientList recipients;
    for (const Reader& reader : readers())
        recipients.append(RecipientEntryOf(reader));
    generator->SetUserData(recipients);

    SendRunSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = server.port();
    // Three recipients give a progress maximum of 3.
    settings.ProgressMax = int(recipients.count());
    settings.LogFileName = folder.filePath(QStringLiteral("newsletter.log"));
    SmtpMailTransport transport(LoopbackSessionOptions());
    GeneratorMailSource source(std::move(generator));
    RecordingReporter reporter;
    // Only a run that ends in SendResult::Done lets the mail checks below proceed.
    ASSERT_EQ(SendRun(settings, transport, source, reporter).execute(), SendResult::Done);

    const QList<QJsonObject> messages = server.messages();
    // One recorded message per reader.
    ASSERT_EQ(messages.size(), int(readers().size()));
    // The image parts the MIME check expects, each with the file it was read from and the name it
    // carries.
    const QJsonArray pictures{
        QJsonObject{{QStringLiteral("path"), folder.filePath(QLatin1String(kLogo))},
                    {QStringLiteral("name"), QLatin1String(kLogo)}},
        QJsonObject{{QStringLiteral("path"), folder.filePath(QLatin1String(kSignet))},
                    {QStringLiteral("name"), QLatin1String(kSignet)}},
    };
    // Every spelling of a placeholder's opening bracket that a page can show as "<".
    static const QRegularExpression opener(QStringLiteral("<#|&(lt|#0*60|#x0*3c);?#"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (size_t i = 0; i < readers().size(); ++i) {
        const Reader& reader = readers()[i];
        const QJsonObject& m = messages[qsizetype(i)];
        SCOPED_TRACE(reader.email.toStdString());
        // Each mail goes to its own reader alone.
        EXPECT_EQ(m[QStringLiteral("rcpt_tos")].toArray(), QJsonArray{reader.email});
        // The message's recorded parse defects must be empty.
        EXPECT_TRUE(m[QStringLiteral("defects")].toArray().isEmpty());
        // The body Python's email package decodes: the HTML part, as the mail has no text part.
        const QString html = m[QStringLiteral("body")].toString();
        // The opener pattern matches '<#', '&lt;#', '&#60;#' or '&#x3c;#', with or without ';',
        // with leading zeros and in any case; '&#060#', for example, counts.
        EXPECT_FALSE(html.contains(opener)) << html.toStdString();
        // A leftover reader placeholder in any other spelling still contains '#E'.
        EXPECT_FALSE(html.contains(QLatin1String("#E"))) << html.toStdString();
        // The salutation line: for Anna it is 'Sehr geehrte', CR LF, then '<span
        // lang="de-DE">Frau</span> Müller-Lüdenscheidt,'; for Jürgen it is 'Lieber' … 'Herr</span>
        // Schmidt,'.
        EXPECT_TRUE(html.contains(reader.bformel + QStringLiteral("\r\n<span lang=\"de-DE\">") + reader.anrede +
                                  QStringLiteral("</span> ") + reader.name + QStringLiteral(",")))
            << html.toStdString();
        // Both sides pass through ComparableMailPage and are compared as std::string, so a
        // mismatch prints in full.
        EXPECT_EQ(ComparableMailPage(html).toStdString(),
                  ComparableMailPage(expectedPage(page, reader, sender)).toStdString());
        // The tags of a split placeholder stay: the mail parses into the template's tags, with
        // the placeholders in their attributes filled.
        const QStringList tags = parsedTags(ComparableMailPage(html));
        // Comparing tag sequences checks that the span and font tags of the split placeholders
        // survive as empty element pairs.
        EXPECT_EQ(tags, parsedTags(ComparableMailPage(expectedPage(page, reader, sender))));
        // The links carry the reader's address, as a browser reads them.
        EXPECT_TRUE(tags.contains(QStringLiteral("<a href=mailto:") + reader.email))
            << tags.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(tags.contains(QStringLiteral("<a href=mailto:abmelden@bluetenreich.example?subject=Abmelden%20") +
                                  reader.email))
            << tags.join(QLatin1Char('\n')).toStdString();
        // Exactly one tag carries this alt followed by align=; for Jürgen, whose company is empty,
        // it reads ' alt=Einladung für  align='.
        EXPECT_EQ(tags.filter(QStringLiteral(" alt=Einladung für ") + reader.firma + QStringLiteral(" align=")).size(),
                  1)
            << tags.join(QLatin1Char('\n')).toStdString();
        // The raw mail is checked as bytes: one multipart/related with the HTML part first, then
        // the PNG, then the GIF, along with the sender's subject and both pictures.
        EXPECT_TRUE(PassesMimeCheck(m[QStringLiteral("raw")].toString().toLatin1(),
                                    {{QStringLiteral("shape"), QStringLiteral("multipart/related(text/html,image/png,"
                                                                              "image/gif)")},
                                     {QStringLiteral("subject"), sender.text(SenderField::Subject)},
                                     {QStringLiteral("images"), pictures}}));
    }
}
