#include "Services/BackendError.h"

QString BackendError::errorDescription() const {
    switch (kind) {
    case Kind::operationFailed:
        return message;
    case Kind::toolchainMissing:
        return QStringLiteral("本机未安装或未找到 Xsan 管理组件");
    case Kind::sudoRequired:
        return QStringLiteral("需要管理员权限，请注销后重新登录管理员账户");
    }
    return message;
}
