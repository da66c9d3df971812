# Session state, connection, data module and database creation.
foreach(t global connectdb datamodule passwordhash createdatabase chooseoperator backupcommand)
    corv_add_test(NAME tst_${t} SOURCES tst_${t}.cpp LIBS corvimend_app)
endforeach()
