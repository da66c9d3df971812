# Global, ConnectDB, DataModule and database creation: listed here by their owner.
target_sources(corvimend_app PRIVATE
    Global.h Global.cpp
    DataModule.h DataModule.cpp
    ConnectDB.h ConnectDB.cpp
    PasswordHash.h PasswordHash.cpp
    CreateDatabase.h CreateDatabase.cpp
    database.qrc
)
