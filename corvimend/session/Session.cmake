# Global, ConnectDB, DataModule, database creation and sign-in: listed here by their owner.
target_sources(corvimend_app PRIVATE
    Global.h Global.cpp
    DataModule.h DataModule.cpp
    ConnectDB.h ConnectDB.cpp
    PasswordHash.h PasswordHash.cpp
    SignIn.h SignIn.cpp
    ChooseOperator.h ChooseOperator.cpp
    CreateDatabase.h CreateDatabase.cpp
    BackupCommand.h BackupCommand.cpp
    database.qrc
)
