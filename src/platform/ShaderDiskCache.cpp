/*
 * Switches Mesa's shader disk cache off unless the environment already sets that variable.
 */
#include "platform/ShaderDiskCache.h"

#include <QByteArray>
#include <QtGlobal>

void SkipShaderDiskCache()
{
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", QByteArrayLiteral("true"));
}
