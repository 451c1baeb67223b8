// The test button: a sign-on through the payment service chosen by
// "Use_dll_v2", its answer shown in a box.
#include "dialogfixture.h"
#include "privateprogramcopy.h"

#include <QJsonDocument>

static const bool runsFromPrivateCopy = runFromPrivateCopy();

using DialogConnectionTest = DialogFixture;

TEST_F(DialogConnectionTest, ShowsTheServicesAnswerForEitherFamily)
{
    for (const bool v2 : { true, false }) {
        SCOPED_TRACE(v2 ? "v2" : "v1");
        writeIni(commIni, "POS_INFO", { { "Use_dll_v2", v2 } });
        buildDialog();
        const QString answer = runConnectionTest();
        EXPECT_TRUE(QJsonDocument::fromJson(answer.toUtf8()).isObject()) << answer.toStdString();
        dialog.reset();
    }
}
