/*
 * Runs one connection test against the payment terminal through the V2 or V1 service and returns
 * the answer body as text. When the service is already busy, it returns a fixed busy answer
 * instead.
 */
#include "connectiontest.h"

#include "answerobject.h"
#include "httprequest.h"
#include "httpresponse.h"
#include "misserviceforkovra.h"
#include "misserviceforkovrav2.h"
#include "programlog.h"

#include <QDateTime>
#include <QtDebug>

namespace
{

// The window must not wait for a transaction that may take minutes.
QString terminalBusyAnswer()
{
    qCDebug(programLog) << "连接测试：终端正忙";
    return QString::fromUtf8(
        AnswerObject(QStringLiteral("02"), QStringLiteral("终端正在处理另一笔交易，请稍后再试"))
            .toCompactText());
}

} // namespace

QString runConnectionTest(bool useDllV2)
{
    HttpRequest request;
    request.setMethod(QStringLiteral("POST"));
    if (useDllV2) {
        qCDebug(programLog) << "连接测试：V2";
        MisServiceForKovraV2* service = MisServiceForKovraV2::instance();
        // A logon command with a fixed order number; only the terminal's answer matters here.
        request.setBody(QStringLiteral("{\"CMD\":\"LOGON\",\"EXT_ORDER_NO\":\"20200728123240\"}"));
        HttpResponse response(&request);
        // When runIfIdle() refuses, the test answers "busy" at once instead of queueing behind the
        // running transaction.
        if (!service->runIfIdle([&] { service->do_trans(&request, &response); }))
            return terminalBusyAnswer();
        return response.body();
    }

    qCDebug(programLog) << "连接测试：V1";
    MisServiceForKovra* service = MisServiceForKovra::instance();
    // Seconds since 1970 as the trace number, so tests in different seconds send different
    // numbers.
    request.setBody(QStringLiteral("{\"misTraceNo\":%1}").arg(QDateTime::currentSecsSinceEpoch()));
    HttpResponse response(&request);
    if (!service->runIfIdle([&] { service->trans_sign(&request, &response); }))
        return terminalBusyAnswer();
    qCDebug(programLog) << response.body();
    return response.body();
}
