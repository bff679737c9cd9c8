// Reads the example value streams of the resource folder the way the program
// opens a document: each must open without a message and hold every kind of
// element the sample shows, docked as drawn.

#include "documents/document_reader.h"
#include "documents/json_reader.h"
#include "tools/resource_images/resource_manifest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using namespace zv;

QDir examples_dir() {
    const QString value = qEnvironmentVariable("ZV_EXAMPLES_DIR");
    return QDir(value.isEmpty() ? QString::fromUtf8(ZV_DEFAULT_EXAMPLES_DIR) : value);
}

template <typename List, typename Pred>
long count_of(const List& list, Pred pred) {
    return std::count_if(list.begin(), list.end(), pred);
}

TEST(ExampleDocuments, EachLanguageOpensWithoutAMessageAndHoldsTheWholeSample) {
    for (const QString& language : resources::example_languages()) {
        SCOPED_TRACE(language.toStdString());
        QFile file(examples_dir().filePath(resources::example_document_file(language)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();

        const JsonReadResult json = read_json_text(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        ASSERT_TRUE(json.value) << json.error;
        std::ostringstream console;
        const DocumentReadResult read =
            _read_document(*json.value, [](std::string_view key) { return QString::fromUtf8(key.data(), key.size()); },
                           console);
        ASSERT_FALSE(read.refusal) << read.refusal->text.toStdString();
        ASSERT_TRUE(read.document);
        EXPECT_EQ(console.str(), "");  // current format: nothing migrated, nothing said
        EXPECT_EQ(json.value->value("version", 0), 12);
        const LoadedDocument& document = *read.document;
        EXPECT_EQ(document.language, language.toStdString());
        EXPECT_FALSE(json.value->value("meta_file_name", std::string()).starts_with("/"))
            << "the build's folder is no part of a shipped document";
        EXPECT_EQ(json.value->value("meta_user_email", std::string("?")), "");

        // Two processes and the customer, the stock between the processes.
        ASSERT_EQ(document.boxes.size(), 3u);
        EXPECT_EQ(count_of(document.boxes, [](const LoadedBox& b) { return b.record.dict_box_type == "production"; }), 2);
        EXPECT_EQ(count_of(document.boxes,
                           [](const LoadedBox& b) { return b.record.dict_box_type == "customer_supplier"; }),
                  1);
        ASSERT_EQ(document.rhombs.size(), 1u);
        EXPECT_EQ(document.rhombs[0].record.dict_rhomb_type, "rhomb_material");
        EXPECT_FALSE(document.rhombs[0].label.isEmpty());

        // Three material flows, each docked at both ends.
        ASSERT_EQ(document.connectors.size(), 3u);
        for (const LoadedConnector& flow : document.connectors) {
            EXPECT_TRUE(flow.record.dict_connector_type == "push_material_connector" ||
                        flow.record.dict_connector_type == "pull_material_connector")
                << flow.record.dict_connector_type;
            EXPECT_EQ(flow.start_dockings.size(), 1u);
            EXPECT_EQ(flow.end_dockings.size(), 1u);
        }

        // The lead-time line: two meanders each way, summed up and down.
        ASSERT_EQ(document.meanders.size(), 4u);
        EXPECT_EQ(count_of(document.meanders, [](const MeanderRecord& m) { return m.dict_meander_type == "meander_up"; }),
                  2);
        ASSERT_EQ(document.meander_sums.size(), 1u);
        const MeanderSumRecord& sum = document.meander_sums[0].record;
        EXPECT_EQ(sum.dict_meander_sum_auto_top_meander_ids.size(), 2u);
        EXPECT_EQ(sum.dict_meander_sum_auto_bottom_meander_ids.size(), 2u);
    }
}

}  // namespace
