#include "ClientLayer/RealIPUnit.h"
#include "platform/NeverDestroyed.h"

#include "ClientLayer/LogUnit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::mutex ConfigGuard;
// Shared by threads: never destroyed (see platform/NeverDestroyed.h). No service until the
// deployment names them (the branding file's RealIPURL1 and RealIPURL2).
TRealIPConfig& ConfigRef() {
    static TRealIPConfig& config = NeverDestroyed<TRealIPConfig>();
    return config;
}

// What the waiting routine shares with the two tasks. A losing task may outlive the routine,
// so it lives as long as its last user.
struct TLookupState {
    std::mutex M;
    std::condition_variable Done;
    struct TTask {
        bool Finished = false;
        bool Normal = false; // ended without an exception
        bool Flag = false;
        QString Text;
    } Tasks[2];
};

QString JsonValueText(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return QString::fromUtf8(
               QJsonDocument(QJsonObject{{QStringLiteral("v"), v}}).toJson(QJsonDocument::Compact))
        .mid(5)
        .chopped(1);
}

} // namespace

void SetRealIPConfig(const TRealIPConfig& Config) {
    std::lock_guard<std::mutex> hold(ConfigGuard);
    ConfigRef() = Config;
}

TRealIPConfig RealIPConfig() {
    std::lock_guard<std::mutex> hold(ConfigGuard);
    return ConfigRef();
}

bool IPFromServiceAnswer(const QByteArray& Body, QString& Text) {
    const QJsonDocument doc = QJsonDocument::fromJson(Body);
    if (!doc.isObject()) {
        Text = QStringLiteral("Error Response not JSONObject");
        return false;
    }
    const QJsonObject object = doc.object();
    if (!object.contains(QStringLiteral("ip"))) {
        Text = QStringLiteral("Error Response IP not found");
        return false;
    }
    Text = JsonValueText(object.value(QStringLiteral("ip")));
    return true;
}

bool RequestIPFromService(const QString& URL, QString& Text, const THttpOptions& Options) {
    Text = QStringLiteral("Error connect ") + URL;
    try {
        return IPFromServiceAnswer(THttpClient(Options).Get(URL).Body, Text);
    } catch (const std::exception& e) {
        Text =
            QStringLiteral("Error connect ") + URL + QStringLiteral(" Except:") + QString::fromUtf8(e.what());
        return false;
    }
}

bool RequestIPFromService(const QString& URL, QString& Text) {
    return RequestIPFromService(URL, Text, RealIPConfig().Http);
}

bool GetRealIP(QString& Address) {
    bool result = false;
    try {
        const TRealIPConfig config = RealIPConfig();
        const QString urls[2] = {config.URL1.trimmed(), config.URL2.trimmed()};
        // A deployment that names no service asks none: the caller's placeholder stands.
        if (urls[0].isEmpty() && urls[1].isEmpty()) {
            LogInfo(QStringLiteral("GetRealIP: no lookup service is set"));
            return false;
        }
        auto state = std::make_shared<TLookupState>();
        // The loser is cancelled and both are joined before returning: no lookup outlives the call,
        // so none can still be inside the TLS library while the program shuts down.
        THttpOptions http = config.Http;
        http.Cancel = std::make_shared<std::atomic<bool>>(false);
        std::thread tasks[2];
        struct TJoin {
            std::thread* Tasks;
            std::atomic<bool>& Cancel;
            ~TJoin() {
                Cancel = true;
                for (int i = 0; i < 2; ++i)
                    if (Tasks[i].joinable())
                        Tasks[i].join();
            }
        } join{tasks, *http.Cancel};
        bool dropped[2] = {urls[0].isEmpty(), urls[1].isEmpty()};
        for (int i = 0; i < 2; ++i) {
            if (dropped[i])
                continue;
            tasks[i] = std::thread([state, i, url = urls[i], http] {
                QString text;
                bool flag = false, normal = false;
                try {
                    flag = RequestIPFromService(url, text, http);
                    normal = true;
                } catch (...) {
                }
                std::lock_guard<std::mutex> hold(state->M);
                state->Tasks[i] = {true, normal, flag, text};
                state->Done.notify_all();
            });
        }
        std::unique_lock<std::mutex> hold(state->M);
        for (int remaining = int(!dropped[0]) + int(!dropped[1]); remaining > 0 && !result;) {
            state->Done.wait(hold, [&] {
                return (state->Tasks[0].Finished && !dropped[0]) || (state->Tasks[1].Finished && !dropped[1]);
            });
            for (int i = 0; i < 2 && !result; ++i) {
                const auto& task = state->Tasks[i];
                if (!task.Finished || dropped[i])
                    continue;
                if (task.Normal && !task.Text.isEmpty() && !task.Text.contains(QStringLiteral("Error"))) {
                    Address = task.Text;
                    result = task.Flag;
                    if (!result)
                        dropped[i] = true, --remaining;
                    else
                        break;
                } else {
                    dropped[i] = true;
                    --remaining;
                }
            }
        }
    } catch (const std::exception& e) {
        Address = QStringLiteral("Exception in GetRealIP: ") + QString::fromUtf8(e.what());
        LogError(Address);
        return false;
    }
    // No lookup service within reach is a normal state (the caller keeps its placeholder), not a
    // fault; the line names no address.
    if (!result)
        LogInfo(QStringLiteral("GetRealIP: no lookup service gave an address"));
    return result;
}
