# Global, ConnectDB, DataModule and database creation: listed here by their owner.
