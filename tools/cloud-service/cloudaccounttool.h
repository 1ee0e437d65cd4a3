#pragma once

#include <QString>

class QIODevice;
struct CloudServiceConfig;

// The service program's account command: adds an account to a state folder
// as a registration does, or gives an existing one a new password. The
// password comes as the first line of the input, never on the command line.
class CloudAccountTool
{
public:
    // Answers the program's exit code; the message says what happened.
    static int addUser(const CloudServiceConfig& config, const QString& name, const QString& email,
                       QIODevice* input, QString* message);
};
